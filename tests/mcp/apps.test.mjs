// A team of 500 apps through the official MCP client against the stand-in App Store Connect program,
// whose listing comes in pages of at most 200: writes land on the app they name wherever it is listed,
// the app listing holds every page, a screenshot set being replaced is never left empty, and a
// version App Review rejected can be submitted again.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { connect, makeHome, startStandIn, textOf } from './helpers.mjs';

function localization(id) {
  return { id, locale: 'en-US', description: 'A notebook.', keywords: 'notes', promotionalText: 'Old promo.' };
}

function editableVersion(id, appStoreState = 'PREPARE_FOR_SUBMISSION') {
  return { id, platform: 'IOS', versionString: '2.1', appStoreState, localizations: [localization(`${id}-en`)] };
}

function validBuild(id) {
  return { id, version: '7', processingState: 'VALID', platform: 'IOS', marketingVersion: '2.1', usesNonExemptEncryption: false };
}

// App i (from 1) is "Team app i" with id "700000 + i", but for the few the tests need.
const special = {
  10: { name: 'Quill Pro', bundleId: 'com.example.quillpro', versions: [editableVersion('v10')] },
  450: { name: 'Quill', bundleId: 'com.example.quill', versions: [editableVersion('v450')] },
  460: { name: 'Ledger', bundleId: 'com.example.ledger', versions: [editableVersion('v460', 'REJECTED')], builds: [validBuild('b460')] },
  470: { name: 'Harbor', bundleId: 'com.example.harbor', versions: [editableVersion('v470', 'REJECTED')], builds: [validBuild('b470')] },
  480: { name: 'Beacon', bundleId: 'com.example.beacon', versions: [editableVersion('v480')], builds: [validBuild('b480')] },
};
const apps = [];
for (let i = 1; i <= 500; i += 1) {
  apps.push({ id: String(700000 + i), name: `Team app ${i}`, bundleId: `com.team.app${i}`, ...special[i] });
}
const world = {
  apps,
  reviewSubmissions: [
    // App Review rejected Harbor's version: its submission waits with unresolved issues.
    {
      id: 'rs-470', app: '700470', platform: 'IOS', state: 'UNRESOLVED_ISSUES',
      items: [{ id: 'item-470', appStoreVersion: 'v470', state: 'REJECTED' }],
    },
  ],
  screenshotSets: [
    {
      id: 'set-quill', localization: 'v450-en', screenshotDisplayType: 'APP_IPHONE_67',
      screenshots: [{ id: 'old-1', fileName: 'old1.png', fileSize: 100 }, { id: 'old-2', fileName: 'old2.png', fileSize: 100 }],
    },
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

async function requests() {
  return (await standIn.command({ requests: true })).requests;
}

async function document() {
  return standIn.command({ document: true });
}

function localizationText(doc, appId, versionId) {
  const app = doc.apps.find((candidate) => candidate.id === appId);
  return app.versions.find((version) => version.id === versionId).localizations[0].promotionalText;
}

function shotsOf(doc, setId) {
  return doc.screenshotSets.find((set) => set.id === setId).screenshots.map((shot) => shot.id);
}

function png(name) {
  // A PNG's signature and header (1290 × 2796), then a little filler.
  const bytes = Buffer.concat([Buffer.from('89504e470d0a1a0a0000000d494844520000050a00000aec', 'hex'), Buffer.alloc(64, 7)]);
  const path = join(home.home, name);
  writeFileSync(path, bytes);
  return path;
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

test('list_apps reads every page of a team of 500', async () => {
  const listed = await call('vantrel_list_apps', {});
  assert.equal(listed.count, 500);
  assert.equal(listed.apps.length, 500);
  assert.ok(listed.summary.startsWith('Found 500 apps.'), listed.summary);
  assert.ok(listed.apps.some((app) => app.name === 'Quill'), 'an app of the third page is listed');
  const pages = (await requests()).filter((line) => line.startsWith('GET /v1/apps'));
  assert.equal(pages.length, 3);
});

test('a push names the app past the first page, by exact name, by id and by bundle id', async () => {
  const byName = await call('vantrel_push_metadata', { app: 'Quill', locale: 'en-US', promotionalText: 'By name.' });
  assert.ok(byName.summary.startsWith('Wrote en-US for Quill (IOS)'), byName.summary);
  let doc = await document();
  assert.equal(localizationText(doc, '700450', 'v450'), 'By name.');
  assert.equal(localizationText(doc, '700010', 'v10'), 'Old promo.', 'the prefix match is left alone');

  await call('vantrel_push_metadata', { app: '700450', locale: 'en-US', promotionalText: 'By id.' });
  assert.equal(localizationText(await document(), '700450', 'v450'), 'By id.');

  const bulk = await call('vantrel_bulk_push_metadata', {
    apps: ['quill', 'COM.EXAMPLE.QUILLPRO'], locale: 'en-US', promotionalText: 'In bulk.',
  });
  assert.deepEqual(bulk.results.map((result) => [result.app, result.ok]), [['Quill', true], ['Quill Pro', true]]);
  doc = await document();
  assert.equal(localizationText(doc, '700450', 'v450'), 'In bulk.');
  assert.equal(localizationText(doc, '700010', 'v10'), 'In bulk.');
});

test('a write never acts on a name that begins several apps, and names them', async () => {
  const before = (await requests()).filter((line) => !line.startsWith('GET ')).length;
  const text = await refusal('vantrel_push_metadata', { app: 'Quil', locale: 'en-US', promotionalText: 'Guess.' });
  assert.equal(
    text,
    'Invalid argument: \'Quil\' names 2 apps: it is part of the names of "Quill Pro" (com.example.quillpro, id 700010), '
      + '"Quill" (com.example.quill, id 700450). Nothing was sent; name the app by its exact name, bundle id or numeric id.',
  );
  const bulk = await call('vantrel_bulk_push_metadata', { apps: ['Quil'], locale: 'en-US', promotionalText: 'Guess.' });
  assert.equal(bulk.results[0].ok, false);
  assert.ok(bulk.results[0].error.includes('names 2 apps'), bulk.results[0].error);
  assert.equal((await requests()).filter((line) => !line.startsWith('GET ')).length, before, 'nothing was written');
});

test('a replace whose upload is refused keeps the set whole, and so does a cancel while a reservation is held', async () => {
  await standIn.command({
    enqueue: {
      method: 'POST', path: '/v1/appScreenshots', status: 409,
      document: { errors: [{ status: '409', code: 'STATE_ERROR', title: 'Refused', detail: 'The set is busy.' }] },
    },
  });
  const refused = await call('vantrel_upload_screenshots', {
    app: 'Quill', mode: 'replace_set', uploads: [{ locale: 'en-US', display_type: 'APP_IPHONE_67', files: [png('new1.png')] }],
  });
  assert.equal(refused.uploaded, 0);
  assert.equal(refused.deleted, 0);
  assert.equal(refused.failures.length, 1);
  assert.ok(refused.failures[0].includes('The set is busy.'), refused.failures[0]);
  assert.deepEqual(shotsOf(await document(), 'set-quill'), ['old-1', 'old-2']);

  // The bytes of the first new screenshot are held; the caller gives up once it is reserved.
  await standIn.command({ slowUploads: { delayMs: 20000 } });
  const reservations = async () => (await requests()).filter((line) => line === 'POST /v1/appScreenshots').length;
  const reservedBefore = await reservations();
  const controller = new AbortController();
  const pending = session.client.callTool(
    {
      name: 'vantrel_upload_screenshots',
      arguments: {
        app: 'Quill', mode: 'replace_set',
        uploads: [{ locale: 'en-US', display_type: 'APP_IPHONE_67', files: [png('new2.png'), png('new3.png')] }],
      },
    },
    undefined,
    { signal: controller.signal },
  );
  for (let i = 0; i < 400 && (await reservations()) === reservedBefore; i += 1) {
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  assert.equal(await reservations(), reservedBefore + 1);
  controller.abort();
  await assert.rejects(pending);
  await standIn.command({ slowUploads: { delayMs: 0 } });
  // The server is free again once the call has stopped; by then the set is as it was.
  assert.deepEqual(await session.client.ping(), {});
  const shots = (await document()).screenshotSets.find((set) => set.id === 'set-quill').screenshots;
  assert.deepEqual(shots.map((shot) => shot.id).slice(0, 2), ['old-1', 'old-2']);
  assert.ok(shots.slice(2).every((shot) => shot.assetDeliveryState.state === 'AWAITING_UPLOAD'), JSON.stringify(shots));
});

test('a rejected version is submitted again, through the submission that holds it where there is one', async () => {
  const fresh = await call('vantrel_submit_for_review', { app: 'Ledger', wait_for_processing: false });
  assert.equal(fresh.submitted, true);
  assert.equal(fresh.versionId, 'v460');

  const again = await call('vantrel_submit_for_review', { app: 'Harbor', wait_for_processing: false });
  assert.equal(again.reviewSubmissionId, 'rs-470');
  assert.ok(again.report.includes('✓ Re-using submission rs-470 that App Review answered with unresolved issues'),
    JSON.stringify(again.report));

  const doc = await document();
  const harbor = doc.reviewSubmissions.filter((submission) => submission.app === '700470');
  assert.equal(harbor.length, 1, 'no second submission was made');
  assert.equal(harbor[0].state, 'WAITING_FOR_REVIEW');
  assert.equal(harbor[0].items[0].resolved, true);
  assert.equal(doc.reviewSubmissions.find((submission) => submission.app === '700460').state, 'WAITING_FOR_REVIEW');
});

test('a submission that could not take its item is not left behind', async () => {
  await standIn.command({
    enqueue: {
      method: 'POST', path: '/v1/reviewSubmissionItems', status: 409,
      document: { errors: [{ status: '409', code: 'ENTITY_ERROR', title: 'Refused', detail: 'The item is refused.' }] },
    },
  });
  const text = await refusal('vantrel_submit_for_review', { app: 'Beacon', wait_for_processing: false });
  assert.ok(text.includes('The item is refused.'), text);
  const beacon = (await document()).reviewSubmissions.filter((submission) => submission.app === '700480');
  assert.deepEqual(beacon.map((submission) => submission.state), ['CANCELING'], JSON.stringify(beacon));
});
