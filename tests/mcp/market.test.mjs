// The market tools through the official MCP client, against the stand-in App Store Connect program:
// listings, review status and replies, sales, the dashboard, usage and the server's keyword tracking.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { connect, makeHome, startStandIn, textOf } from './helpers.mjs';

const world = {
  apps: [
    {
      id: '100',
      name: 'Notes',
      bundleId: 'com.example.notes',
      versions: [{ id: 'v1', platform: 'IOS', versionString: '2.1', appStoreState: 'REJECTED', localizations: [] }],
      appInfos: [],
    },
  ],
};

const list = (type, resources) => ({
  data: resources.map(({ id, ...attributes }) => ({ type, id, attributes })),
  links: {},
});

const salesTSV =
  'Provider\tUnits\tDeveloper Proceeds\tCurrency of Proceeds\tSubscription Name\tSubscribers\tBilling Retry\n' +
  'APPLE\t3\t0.70\tUSD\tPro\t4\t1\n' +
  'APPLE\t2\t1.00\tEUR\tPro\t1,234\t0\n';

const home = makeHome();
let standIn;
let session;

async function call(name, args) {
  const result = await session.client.callTool({ name, arguments: args });
  assert.equal(result.isError, undefined, textOf(result));
  return JSON.parse(textOf(result));
}

async function failure(name, args) {
  const result = await session.client.callTool({ name, arguments: args });
  assert.equal(result.isError, true, textOf(result));
  return textOf(result);
}

before(async () => {
  standIn = await startStandIn(home, world);
  const serve = (path, document) => standIn.command({ serve: { method: 'GET', path, document } });
  await serve('/v1/apps/100/inAppPurchasesV2',
    list('inAppPurchases', [{ id: 'p1', referenceName: 'Pro', productId: 'pro', inAppPurchaseType: 'NON_CONSUMABLE', state: 'APPROVED' }]));
  await serve('/v1/apps/100/appEvents', list('appEvents', [{ id: 'e1', referenceName: 'Launch', eventState: 'PUBLISHED' }]));
  await serve('/v1/apps/100/customerReviews',
    list('customerReviews', [{ id: 'review-0001', rating: 5, title: 'Great', body: 'Love it' }, { id: 'review-0002', rating: 3 }]));
  await serve('/v1/builds', list('builds', [{ id: 'b1', version: '7', processingState: 'VALID', usesNonExemptEncryption: false }]));
  await serve('/v1/appStoreVersions/v1/appStoreVersionPhasedRelease', {
    data: { type: 'appStoreVersionPhasedReleases', id: 'ph1', attributes: { phasedReleaseState: 'ACTIVE', currentDayNumber: 2 } },
  });
  await standIn.command({ serve: { method: 'GET', path: '/v1/salesReports', gzip: salesTSV } });
  await standIn.command({
    enqueue: {
      method: 'POST', path: '/v1/customerReviewResponses', status: 201,
      document: { data: { type: 'customerReviewResponses', id: 'resp-1', attributes: { state: 'PENDING_PUBLISH' } } },
    },
  });
  // Every later reply to the same review is refused the way App Store Connect refuses it.
  await standIn.command({
    serve: {
      method: 'POST', path: '/v1/customerReviewResponses', status: 409,
      document: { errors: [{ status: '409', code: 'ENTITY_ERROR.INVALID.DUPLICATE', title: 'Duplicate', detail: 'Already answered.' }] },
    },
  });
  // Rank checks go to a closed port, so every probe fails.
  session = await connect(standIn.env({ VANTREL_ITUNES_BASE_URL: 'http://127.0.0.1:9', VANTREL_ASC_VENDOR_NUMBER: '85000000' }));
});

after(async () => {
  await session?.close();
  await standIn?.stop();
  home.remove();
});

test('the market tools are listed in catalogue order', async () => {
  const { tools } = await session.client.listTools();
  const market = [
    'vantrel_competitor_intel', 'vantrel_discover_keywords', 'vantrel_keyword_rank', 'vantrel_track_keyword', 'vantrel_untrack_keyword', 'vantrel_list_tracked_keywords',
    'vantrel_refresh_tracked_ranks', 'vantrel_list_apps', 'vantrel_review_status', 'vantrel_respond_to_review',
    'vantrel_list_iaps', 'vantrel_dashboard', 'vantrel_usage_status', 'vantrel_get_sales_report',
    'vantrel_list_in_app_events',
  ];
  assert.deepEqual(tools.map((tool) => tool.name).filter((name) => market.includes(name)), market);
});

test('apps, purchases and events are listed', async () => {
  const apps = await call('vantrel_list_apps', {});
  assert.equal(apps.summary, 'Found 1 app. Sample: Notes (com.example.notes).');
  const iaps = await call('vantrel_list_iaps', { app: 'Notes' });
  assert.deepEqual(iaps.iaps, [{ id: 'p1', referenceName: 'Pro', productId: 'pro', type: 'NON_CONSUMABLE', state: 'APPROVED' }]);
  const events = await call('vantrel_list_in_app_events', { app: 'com.example.notes', limit: 500 });
  assert.equal(events.events[0].eventState, 'PUBLISHED');
  assert.equal(events.events[0].badge, '');
});

test('review status explains the rejection and a second reply gives the duplicate text', async () => {
  const status = await call('vantrel_review_status', { app: 'Notes' });
  assert.equal(status.rejection.humanLabel, 'Functionally rejected');
  assert.equal(status.recentReviews[0].id, 'review-0001');
  assert.match(status.resolutionCenterURL, /\/apps\/100\/distribution\/messages$/);

  const reply = await call('vantrel_respond_to_review', { review_id: 'review-0001', body: 'Thanks!' });
  assert.equal(reply.state, 'PENDING_PUBLISH');
  assert.equal(
    await failure('vantrel_respond_to_review', { review_id: 'review-0001', body: 'Thanks again!' }),
    'Invalid argument: Review review-0… already has a developer response. Updating an existing response is not ' +
      'yet exposed via MCP — edit it from App Store Connect for now.',
  );
});

test('a subscription report is totalled', async () => {
  const report = await call('vantrel_get_sales_report', { report_type: 'subscription', include_rows: true });
  assert.equal(report.reportType, 'SUBSCRIPTION');
  assert.equal(report.rowCount, 2);
  assert.equal(report.totals.units, 5);
  assert.deepEqual(report.subscriptionTotals.activeBySubscription, { Pro: 4 });
  assert.equal(report.subscriptionTotals.billingRetry, 1);
  assert.equal(report.rows[1].Subscribers, '1,234');
  const requests = (await standIn.command({ requests: true })).requests;
  assert.ok(requests.includes('GET /v1/salesReports'));
});

test('keywords are tracked, listed, refreshed into an error when every probe fails, and untracked', async () => {
  const tracked = await call('vantrel_track_keyword', { app: 'Notes', keywords: ['habit', 'todo'], snapshot: false });
  assert.equal(tracked.summary, 'Tracking 2 keyword(s) in US for Notes — 2 newly added, 0 snapshot-only.');
  const file = join(home.dataHome, 'Pondrel', 'com.quenlow.pondrel', 'keyword-tracking.json');
  assert.ok(existsSync(file));

  // Every probe failed: nothing was appended, and the answer says so as an error.
  const refreshed = await failure('vantrel_refresh_tracked_ranks', { app: 'Notes' });
  assert.match(
    refreshed,
    /^Refreshed 2 tracked keyword\(s\); 0 snapshot\(s\) appended, 2 probe\(s\) failed\. First failure: rank check failed: /,
  );
  const listed = await call('vantrel_list_tracked_keywords', { include_history: true });
  assert.equal(listed.count, 2);
  assert.deepEqual(listed.entries[0].history, []);
  assert.equal(JSON.parse(readFileSync(file, 'utf8')).entries[0].snapshots.length, 0);

  const removed = await call('vantrel_untrack_keyword', { app: 'Notes', keyword: 'TODO' });
  assert.equal(removed.removed, true);
  assert.equal((await call('vantrel_list_tracked_keywords', {})).count, 1);
});

test('the dashboard gathers every section, and an unpublished sales day stays inside its section', async () => {
  const dashboard = await call('vantrel_dashboard', { app: 'Notes' });
  assert.equal(dashboard.currentVersion.state, 'REJECTED');
  assert.deepEqual(dashboard.buildStateCounts, { VALID: 1 });
  assert.equal(dashboard.recentBuilds[0].complianceSet, true);
  assert.equal(dashboard.reviews.averageRating, 4);
  assert.equal(dashboard.phasedRelease.state, 'ACTIVE');
  assert.equal(dashboard.trackedKeywords.length, 1);
  assert.equal(dashboard.sales.rowCount, 2);
  assert.match(dashboard.summary, / · sales included$/);

  await standIn.command({
    enqueue: {
      method: 'GET', path: '/v1/salesReports', status: 404,
      document: { errors: [{ status: '404', code: 'NOT_FOUND', title: 'Not found', detail: 'Report not available yet.' }] },
    },
  });
  const early = await call('vantrel_dashboard', { app: 'Notes' });
  assert.equal(early.sales.available, false);
  assert.equal(typeof early.sales.reason, 'string');
});

test('usage status reads the ledger of this month', async () => {
  const usage = await call('vantrel_usage_status', {});
  assert.equal(usage.monthlyUsed, 0);
  assert.equal(usage.source, 'unlimited (v1.0)');
});

test('competitor intel and keyword discovery run without any credentials', async () => {
  const bare = makeHome();
  const alone = await connect(bare.env({ VANTREL_ITUNES_BASE_URL: 'http://127.0.0.1:9' }));
  try {
    const lookup = await alone.client.callTool({ name: 'vantrel_competitor_intel', arguments: { appId: '12345' } });
    assert.equal(lookup.isError, true);
    assert.match(textOf(lookup), /12345 \(country=us\)/);
    const sweep = await alone.client.callTool({ name: 'vantrel_discover_keywords', arguments: { seeds: ['a'] } });
    assert.equal(textOf(sweep), 'Invalid argument: Apple autocomplete sweep failed: Enter at least one prefix to sweep.');
    assert.equal((await alone.client.callTool({ name: 'vantrel_list_apps', arguments: {} })).isError, true);
  } finally {
    await alone.close();
    bare.remove();
  }
});
