// Hostile upstreams through the official MCP client: a public App Store stand-in (a loopback server
// of this file) and the stand-in App Store Connect answer with bodies built to crash, stall or starve
// the server, or to turn a failed figure into a success. Every call must answer, and the server must
// keep serving the next one.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { once } from 'node:events';
import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { connect, makeHome, startStandIn, textOf } from './helpers.mjs';

const world = {
  apps: [{ id: '100', name: 'Notes', bundleId: 'com.example.notes', versions: [], appInfos: [] }],
};

// A binary property list of `levels` arrays, each holding the next one twice: a few hundred bytes
// that unfold into 2^levels objects.
function sharedArrays(levels) {
  const bytes = [...Buffer.from('bplist00')];
  const offsets = [];
  for (let level = 0; level < levels; level += 1) {
    offsets.push(bytes.length);
    bytes.push(0xa2, level + 1, level + 1);
  }
  offsets.push(bytes.length);
  bytes.push(0x51, 0x78);
  const table = bytes.length;
  bytes.push(...offsets);
  const trailer = new Array(32).fill(0);
  trailer[6] = 1;
  trailer[7] = 1;
  trailer[15] = offsets.length;
  trailer[31] = table;
  return Buffer.from([...bytes, ...trailer]);
}

const deepXML =
  '<?xml version="1.0"?><plist version="1.0"><dict><key>hints</key>' +
  '<array>'.repeat(200_000) + '</array>'.repeat(200_000) + '</dict></plist>';

// What the public store stand-in answers, per path; a function may take over the response.
const answers = new Map();
const publicStore = createServer((request, response) => {
  const path = request.url.split('?')[0];
  const answer = answers.get(path);
  if (!answer) {
    response.writeHead(404).end();
  } else if (typeof answer === 'function') {
    answer(response);
  } else {
    response.writeHead(200, { 'Content-Type': answer.type }).end(answer.body);
  }
});

// One byte every 2 s, never idle for the 60 s idle limit, never done; ends when the client goes.
function trickle(response) {
  response.writeHead(200, { 'Content-Type': 'application/json' });
  const timer = setInterval(() => response.write(' '), 2000);
  response.on('close', () => clearInterval(timer));
}

const home = makeHome();
let standIn;
let session;

// The client's own limit stays above the server's 60 s deadline.
async function answer(name, args) {
  const result = await session.client.callTool({ name, arguments: args }, undefined, { timeout: 120_000 });
  return { isError: result.isError === true, text: textOf(result) };
}

async function stillServing() {
  const usage = await answer('vantrel_usage_status', {});
  assert.equal(usage.isError, false, usage.text);
}

before(async () => {
  publicStore.listen(0, '127.0.0.1');
  await once(publicStore, 'listening');
  const base = `http://127.0.0.1:${publicStore.address().port}`;
  standIn = await startStandIn(home, world);
  // The dashboard's other reads, empty.
  for (const path of ['/v1/builds', '/v1/apps/100/customerReviews'])
    await standIn.command({ serve: { method: 'GET', path, document: { data: [], links: {} } } });
  session = await connect(standIn.env({
    VANTREL_ITUNES_BASE_URL: base,
    VANTREL_SEARCH_HINTS_BASE_URL: base,
    VANTREL_ASC_VENDOR_NUMBER: '85000000',
  }));
});

after(async () => {
  await session?.close();
  await standIn?.stop();
  publicStore.closeAllConnections();
  publicStore.close();
  home.remove();
});

test('deep and self-multiplying property lists are parse failures', async () => {
  const hintsPath = '/WebObjects/MZSearchHints.woa/wa/hints';
  for (const body of [Buffer.from(deepXML), sharedArrays(60)]) {
    answers.set(hintsPath, { type: 'application/xml', body });
    const sweep = await answer('vantrel_discover_keywords', { seeds: ['no'] });
    assert.equal(sweep.isError, true, sweep.text);
    assert.match(sweep.text, /^Invalid argument: Apple autocomplete sweep failed: .*plist read: /);
    await stillServing();
  }
});

test('a listing whose figures overflow answers finite numbers, and only a link path gives an id', async () => {
  answers.set('/lookup', {
    type: 'application/json',
    body: JSON.stringify({ resultCount: 1, results: [{ trackId: 5, trackName: 'Big', averageUserRating: 1e308, userRatingCount: 1000 }] }),
  });
  const intel = await answer('vantrel_competitor_intel', { appId: '5' });
  assert.equal(intel.isError, false, intel.text);
  assert.equal(JSON.parse(intel.text).app.ratingAuthority, 0);

  const link = await answer('vantrel_competitor_intel', { url: 'https://apps.apple.com?ref=/id999' });
  assert.equal(link.isError, true);
  assert.match(link.text, /^Invalid argument: could not extract App Store id from URL/);
});

test('sales reports that overflow or unpack past the limit are named, never a success of {}', async () => {
  const serve = (route) => standIn.command({ serve: { method: 'GET', path: '/v1/salesReports', ...route } });
  await serve({ gzip: 'Units\tDeveloper Proceeds\tCurrency of Proceeds\n10\t1e308\tUSD\n3\t2\tEUR\n' });
  const report = await answer('vantrel_get_sales_report', {});
  assert.equal(report.isError, false, report.text);
  assert.deepEqual(JSON.parse(report.text).totals, { units: 13, proceedsByCurrency: { EUR: 6 }, unreadableRows: [1] });
  const dashboard = JSON.parse((await answer('vantrel_dashboard', { app: 'Notes' })).text);
  assert.deepEqual(dashboard.sales.totals.unreadableRows, [1]);

  await serve({ gzip: 'Units\n9223372036854775807\n1\n' });
  const wrapped = await answer('vantrel_get_sales_report', {});
  assert.equal(wrapped.isError, true);
  assert.match(wrapped.text, /64-bit integer range/);

  await serve({ gzipZeros: 300 });
  const bomb = await answer('vantrel_get_sales_report', {});
  assert.equal(bomb.isError, true);
  assert.match(bomb.text, /^report too large: /);
  const bombed = JSON.parse((await answer('vantrel_dashboard', { app: 'Notes' })).text);
  assert.equal(bombed.sales.available, false);
  assert.match(bombed.sales.reason, /^report too large: /);
  await stillServing();
});

test('a tracking file of eleven months of hourly snapshots is read back and kept', async () => {
  const folder = join(home.dataHome, 'Pondrel', 'com.quenlow.pondrel');
  mkdirSync(folder, { recursive: true });
  const snapshots = Array.from({ length: 8200 }, (_, hour) => ({
    rank: 1 + (hour % 200),
    ts: new Date(Date.UTC(2025, 0, 1) + hour * 3_600_000).toISOString().replace('.000Z', 'Z'),
  }));
  const entries = Array.from({ length: 100 }, (_, index) => ({
    addedAt: '2025-01-01T00:00:00Z', bundleId: 'com.example.notes', country: 'us', keyword: `keyword ${index}`, snapshots,
  }));
  const text = JSON.stringify({ entries, version: 1 }, null, 2);
  assert.ok(text.length > 64 * 1024 * 1024, `${text.length} bytes`);
  writeFileSync(join(folder, 'keyword-tracking.json'), text);

  const listed = await answer('vantrel_list_tracked_keywords', {});
  assert.equal(listed.isError, false, listed.text);
  assert.equal(JSON.parse(listed.text).count, 100);
  const tracked = await answer('vantrel_track_keyword', { app: 'Notes', keyword: 'fresh', snapshot: false });
  assert.equal(tracked.isError, false, tracked.text);
  assert.deepEqual(readdirSync(folder).filter((name) => name.includes('.corrupt-')), []);
  assert.equal(JSON.parse((await answer('vantrel_list_tracked_keywords', {})).text).count, 101);
});

test('untracking what is not tracked creates nothing', async () => {
  const bare = makeHome();
  const alone = await connect(standIn.env({ HOME: bare.home, XDG_DATA_HOME: bare.dataHome }));
  try {
    const removed = await alone.client.callTool({ name: 'vantrel_untrack_keyword', arguments: { app: 'Notes', keyword: 'x' } });
    assert.equal(JSON.parse(textOf(removed)).removed, false);
    const folder = join(bare.dataHome, 'Pondrel', 'com.quenlow.pondrel');
    assert.equal(existsSync(join(folder, 'keyword-tracking.json')), false);
    assert.equal(existsSync(join(folder, 'keyword-tracking.json.lock')), false);
  } finally {
    await alone.close();
    bare.remove();
  }
});

// The server's own deadline is 60 s; this one is told a shorter one, so the test need not wait them out.
test('a trickling search fails at the deadline and the server serves the next call', { timeout: 150_000 }, async () => {
  answers.set('/search', trickle);
  const short = await connect(standIn.env({
    VANTREL_ITUNES_BASE_URL: `http://127.0.0.1:${publicStore.address().port}`,
    VANTREL_PUBLIC_STORE_DEADLINE_SECONDS: '5',
  }));
  try {
    const rank = await short.client.callTool(
      { name: 'vantrel_keyword_rank', arguments: { app: 'Notes', keyword: 'notes' } }, undefined, { timeout: 120_000 });
    assert.equal(rank.isError, true, textOf(rank));
    assert.match(textOf(rank), /Timeout was reached/);
    const usage = await short.client.callTool({ name: 'vantrel_usage_status', arguments: {} });
    assert.equal(usage.isError === true, false, textOf(usage));
  } finally {
    await short.close();
  }
});
