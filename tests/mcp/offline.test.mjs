// The stand-in App Store Connect serving from its world file alone, as an offline trial writes it: the
// sales report tool reads a vendor's report of a day, a report without a day stands for every day, and
// a day without a report reads as not published.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { connect, makeHome, startStandIn, textOf } from './helpers.mjs';

const row = (units, proceeds, currency, country) => ({
  Title: 'Notes', SKU: 'com.example.notes', 'Apple Identifier': '100', 'Product Type Identifier': '1',
  Units: units, 'Developer Proceeds': proceeds, 'Currency of Proceeds': currency, 'Country Code': country,
});

const world = {
  apps: [{ id: '100', name: 'Notes', bundleId: 'com.example.notes', versions: [], appInfos: [] }],
  salesReports: [
    { vendorNumber: '85001234', date: '2026-03-10', rows: [row(3, '2.00', 'USD', 'US'), row(2, '1.50', 'EUR', 'DE')] },
    { vendorNumber: '85005555', rows: [row(1, '4.00', 'USD', 'US')] },
  ],
};

const home = makeHome();
let standIn;
let session;

async function report(args) {
  const result = await session.client.callTool({ name: 'vantrel_get_sales_report', arguments: args });
  return { failed: result.isError === true, text: textOf(result) };
}

before(async () => {
  standIn = await startStandIn(home, world);
  session = await connect(standIn.env());
});

after(async () => {
  await session?.close();
  await standIn?.stop();
  home.remove();
});

test("a vendor's report of a day is read from the world, and a day without one is not published", async () => {
  const day = await report({ vendor_number: '85001234', report_date: '2026-03-10', include_rows: true });
  assert.equal(day.failed, false, day.text);
  const read = JSON.parse(day.text);
  assert.equal(read.rowCount, 2);
  assert.deepEqual(read.totals, { units: 5, proceedsByCurrency: { USD: 6, EUR: 3 } });
  assert.equal(read.rows[0]['Begin Date'], '03/10/2026');
  assert.equal(read.rows[1]['Country Code'], 'DE');

  const next = await report({ vendor_number: '85001234', report_date: '2026-03-11' });
  assert.equal(next.failed, true, next.text);
  assert.match(next.text, /No SALES SUMMARY DAILY report for vendor 85001234 on 2026-03-11\. .*There were no sales for the date specified\.$/);
});

test('a report without a day stands for every day, yesterday included', async () => {
  const yesterday = await report({ vendor_number: '85005555' });
  assert.equal(yesterday.failed, false, yesterday.text);
  assert.deepEqual(JSON.parse(yesterday.text).totals, { units: 1, proceedsByCurrency: { USD: 4 } });
});
