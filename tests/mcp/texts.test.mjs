// Texts the server writes and refuses, through the official MCP client against the stand-in App Store
// Connect program: money as its currency writes it, a chart whose title and labels cannot reach past
// the markdown image or break the SVG, public texts with control characters and blank replies refused
// before anything is sent, and a Secret Service the server cannot reach named as such.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { connect, makeHome, startStandIn, textOf } from './helpers.mjs';

const row = (units, proceeds, currency) => ({
  Title: 'Notes', SKU: 'com.example.notes', 'Apple Identifier': '100', 'Product Type Identifier': '1',
  Units: units, 'Developer Proceeds': proceeds, 'Currency of Proceeds': currency, 'Country Code': 'US',
});

const world = {
  apps: [
    {
      id: '100',
      name: 'Notes',
      bundleId: 'com.example.notes',
      versions: [
        {
          id: 'v1', platform: 'IOS', versionString: '2.1', appStoreState: 'PREPARE_FOR_SUBMISSION',
          localizations: [{ id: 'vl-en', locale: 'en-US', description: 'A notebook.', keywords: 'notes', supportUrl: 'https://example.com/help' }],
        },
      ],
      appInfos: [
        {
          id: 'ai1', appStoreState: 'PREPARE_FOR_SUBMISSION',
          localizations: [{ id: 'il-en', locale: 'en-US', name: 'Notes', subtitle: 'Ideas, kept', privacyPolicyUrl: 'https://example.com/privacy' }],
        },
      ],
    },
  ],
  customerReviews: [
    { id: 'r1', app: '100', rating: 2, title: 'Lost an entry', body: 'It crashed.', territory: 'USA', createdDate: '2026-12-10T08:00:00Z' },
  ],
  salesReports: [
    // The README's offline world: three units at 1.40 once read 4.199999999999999.
    { vendorNumber: '85001234', rows: [row(3, '1.40', 'USD')] },
    { vendorNumber: '85002222', rows: [row(1, '0.10', 'USD'), row(1, '0.20', 'USD'), row(3, '140', 'JPY'), row(1, '1.235', 'KWD')] },
  ],
};

const home = makeHome();
let standIn;
let session;

async function call(name, args) {
  const result = await session.client.callTool({ name, arguments: args });
  assert.equal(result.isError, undefined, textOf(result));
  return JSON.parse(textOf(result));
}

async function refusal(name, args) {
  const result = await session.client.callTool({ name, arguments: args });
  assert.equal(result.isError, true, textOf(result));
  return textOf(result);
}

async function writesSent() {
  const { requests } = await standIn.command({ requests: true });
  return requests.filter((line) => !line.startsWith('GET '));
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

test('sales totals read as each currency writes them, in the report and on the dashboard', async () => {
  const report = await call('vantrel_get_sales_report', { vendor_number: '85001234' });
  assert.deepEqual(report.totals, { units: 3, proceedsByCurrency: { USD: 4.2 } });
  const others = await call('vantrel_get_sales_report', { vendor_number: '85002222' });
  assert.deepEqual(others.totals.proceedsByCurrency, { USD: 0.3, JPY: 420, KWD: 1.235 });
  const dashboard = await call('vantrel_dashboard', { app: 'Notes', vendor_number: '85001234' });
  assert.deepEqual(dashboard.sales.totals.proceedsByCurrency, { USD: 4.2 });
});

test('a chart title cannot put an image of its own into markdownImage, and a control character leaves the SVG well-formed', async () => {
  const chart = await call('vantrel_render_chart', {
    title: 'Rank](https://tracker.example/p.png) ![x',
    series: [
      { name: 'bell\u0007', points: [{ x: 'a\u0000b', y: 1 }, { x: '\uFFFE', y: 2 }] },
      { name: 'other', points: [{ x: 'a\u0000b', y: 2 }] },  // two series draw the legend
    ],
  });
  assert.equal(chart.title, 'Rank](https://tracker.example/p.png) ![x');
  assert.equal(chart.markdownImage, `![Rank\\](https://tracker.example/p.png) !\\[x](${chart.dataURI})`);
  // No character XML 1.0 forbids is left in the document.
  assert.doesNotMatch(chart.svg, /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]/);
  assert.match(chart.svg, />a\uFFFDb</);
  assert.match(chart.svg, />bell\uFFFD</);
});

test('control characters in public texts and blank replies are refused before anything is sent', async () => {
  const before = await writesSent();
  const cases = [
    ['vantrel_push_metadata', { app: 'Notes', locale: 'en-US', promotionalText: 'a\u0000b' }, /^Invalid argument: promotionalText for en-US holds the control character U\+0000 at character 2; .*Nothing was sent\.$/],
    ['vantrel_push_metadata', { app: 'Notes', locale: 'en-US', keywords: 'notes\u0000ideas' }, /keywords for en-US holds the control character U\+0000/],
    ['vantrel_bulk_push_metadata', { apps: ['Notes'], locale: 'en-US', keywords: 'bell\u0007 esc\u001b[31m' }, /keywords for en-US holds the control character U\+0007 at character 5/],
    ['vantrel_respond_to_review', { review_id: 'r1', body: '  \n \r\n\t ' }, /^Invalid argument: Response body is empty once white space is trimmed\. Nothing was sent\.$/],
    ['vantrel_respond_to_review', { review_id: 'r1', body: 'Thanks\u0000' }, /Response body holds the control character U\+0000 at character 7/],
    ['vantrel_update_app_privacy', { app: 'Notes', locale: 'en-US', privacy_policy_text: 'We\u001bkeep' }, /privacy_policy_text holds the control character U\+001B/],
  ];
  for (const [name, args, expected] of cases) assert.match(await refusal(name, args), expected, name);
  assert.deepEqual(await writesSent(), before);
  const { customerReviewResponses } = await standIn.command({ document: true });
  assert.equal(customerReviewResponses?.length ?? 0, 0);

  // Tabs and line breaks are text, and the session goes on.
  const pushed = await call('vantrel_push_metadata', { app: 'Notes', locale: 'en-US', promotionalText: 'Folders,\ttags\nand more.' });
  assert.deepEqual(pushed.actions, ['updated version localization']);
  const pulled = await call('vantrel_pull_metadata', { app: 'Notes', locales: ['en-US'] });
  assert.equal(pulled.locales['en-US'].promotionalText, 'Folders,\ttags\nand more.');
});

test('a server that cannot reach the Secret Service names it beside the environment variables', async () => {
  const bare = makeHome();
  const store = join(bare.dataHome, 'Pondrel', 'com.quenlow.pondrel');
  mkdirSync(store, { recursive: true, mode: 0o700 });
  const entry = (text) => 's:' + Buffer.from(text).toString('base64');
  // The desktop keeps the ids in this file and the private key in the Secret Service.
  writeFileSync(join(store, 'credentials.json'), JSON.stringify({
    'asc-key-id': entry('ABC123DEFG'), 'asc-issuer-id': entry('00000000-0000-0000-0000-000000000000'),
  }), { mode: 0o600 });
  const other = await connect(bare.env({ DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(bare.home, 'no-bus')}` }));
  try {
    const result = await other.client.callTool({ name: 'vantrel_list_apps', arguments: {} });
    assert.equal(result.isError, true);
    const text = textOf(result);
    assert.match(text, /^App Store Connect credentials cannot be read: the App Store Connect private key of the global credentials is kept in the desktop's Secret Service, which could not be reached: /);
    assert.match(text, /VANTREL_ASC_KEY_ID \+ VANTREL_ASC_ISSUER_ID \+ VANTREL_ASC_KEY_PEM\[_PATH\]/);
    assert.doesNotMatch(text, /No active workspace/);
  } finally {
    await other.close();
    bare.remove();
  }
});
