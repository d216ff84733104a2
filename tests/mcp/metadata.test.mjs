// An assistant's whole metadata round through the official MCP client, against the stand-in App Store
// Connect program: pull, validate, snapshot, a change made elsewhere, diff, push, and the pull after;
// then a reply to a review and a screenshot upload, held by the stand-in's world afterwards.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { connect, makeHome, startStandIn, textOf } from './helpers.mjs';

const world = {
  apps: [
    {
      id: '100',
      name: 'Notes',
      bundleId: 'com.example.notes',
      versions: [
        {
          id: 'v1',
          platform: 'IOS',
          versionString: '2.1',
          appStoreState: 'PREPARE_FOR_SUBMISSION',
          localizations: [
            {
              id: 'vl-en', locale: 'en-US', description: 'A notebook for every idea.', keywords: 'notes,ideas',
              promotionalText: 'Now with folders.', whatsNew: 'Bug fixes.', supportUrl: 'https://example.com/help',
            },
            {
              id: 'vl-de', locale: 'de-DE', description: 'Ein Notizbuch für jede Idee.', keywords: 'notizen',
              promotionalText: 'Jetzt mit Ordnern.', whatsNew: 'Fehlerbehebungen.',
            },
          ],
        },
      ],
      appInfos: [
        {
          id: 'ai1',
          appStoreState: 'PREPARE_FOR_SUBMISSION',
          localizations: [
            { id: 'il-en', locale: 'en-US', name: 'Notes', subtitle: 'Ideas, kept', privacyPolicyUrl: 'https://example.com/privacy' },
            { id: 'il-de', locale: 'de-DE', name: 'Notizen', subtitle: 'Ideen, bewahrt' },
          ],
        },
      ],
    },
  ],
  customerReviews: [
    { id: 'r1', app: '100', rating: 2, title: 'Lost an entry', body: 'It crashed.', territory: 'USA', createdDate: '2026-12-10T08:00:00Z' },
  ],
  screenshotSets: [
    {
      id: 'set-old', localization: 'vl-en', screenshotDisplayType: 'APP_IPHONE_67',
      screenshots: [{ id: 'shot-old', fileName: 'old.png', fileSize: 100 }],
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

before(async () => {
  standIn = await startStandIn(home, world);
  session = await connect(standIn.env());
});

after(async () => {
  await session?.close();
  await standIn?.stop();
  home.remove();
});

test('pull, validate, snapshot, diff after a change elsewhere, push, and pull again', async () => {
  const pulled = await call('vantrel_pull_metadata', { app: 'notes' });
  assert.equal(pulled.summary, 'Notes — version 2.1 (PREPARE_FOR_SUBMISSION) — 2 locale(s) returned.');
  assert.equal(pulled.locales['de-DE'].name, 'Notizen');
  assert.equal(pulled.locales['de-DE']._versionLocalizationId, 'vl-de');

  const validated = await call('vantrel_validate_metadata', { app: 'com.example.notes' });
  assert.deepEqual(validated.totals, { errors: 0, warnings: 0, locales: 2, ok: true });

  const saved = await call('vantrel_snapshot_metadata', { app: 'Notes', name: 'before-edit' });
  assert.equal(saved.snapshot.name, 'before-edit');
  assert.ok(saved.snapshot.path.startsWith(home.dataHome), saved.snapshot.path);
  assert.ok(existsSync(saved.snapshot.path));
  const listed = await call('vantrel_list_metadata_snapshots', { app: 'Notes' });
  assert.deepEqual(listed.snapshots.map((s) => s.name), ['before-edit']);

  assert.deepEqual(await standIn.command({ edit: 'vl-de', attributes: { keywords: 'notizen,ideen' } }), { ok: true });
  const diff = await call('vantrel_diff_metadata', { app: 'Notes', snapshot: 'before-edit' });
  assert.deepEqual(diff.changes, [{ locale: 'de-DE', field: 'keywords', from: 'notizen', to: 'notizen,ideen' }]);
  assert.equal(diff.summary, '1 field change(s) across 2 common locale(s); 0 added, 0 removed.');

  const pushed = await call('vantrel_push_metadata', { app: 'Notes', locale: 'de-DE', promotionalText: 'Jetzt mit Tags.' });
  assert.deepEqual(pushed.actions, ['updated version localization']);

  const after = await call('vantrel_pull_metadata', { app: 'Notes', locales: ['de-DE'] });
  assert.equal(after.locales['de-DE'].promotionalText, 'Jetzt mit Tags.');
  assert.equal(after.locales['de-DE'].keywords, 'notizen,ideen');
  assert.equal(after.locales['de-DE'].description, 'Ein Notizbuch für jede Idee.');
});

test('a new locale asks for its privacy policy first, then is created with the English one', async () => {
  const asked = await call('vantrel_push_metadata', { app: 'Notes', locale: 'fr-FR', name: 'Notes FR', description: 'Un carnet.' });
  assert.equal(asked.status, 'needs_privacy_policy');
  assert.equal(asked.english_privacy_url, 'https://example.com/privacy');

  const created = await call('vantrel_push_metadata', {
    app: 'Notes', locale: 'fr-FR', name: 'Notes FR', description: 'Un carnet.', use_english_privacy: true,
  });
  assert.deepEqual(created.actions, [
    'created version localization (supportUrl copied from source: https://example.com/help)',
    'created app info localization (privacy policy copied from English: https://example.com/privacy)',
  ]);
  const pulled = await call('vantrel_pull_metadata', { app: 'Notes', locales: ['fr-FR'] });
  assert.equal(pulled.locales['fr-FR'].name, 'Notes FR');
  assert.equal(pulled.locales['fr-FR'].supportUrl, 'https://example.com/help');
});

async function writesSent() {
  const { requests } = await standIn.command({ requests: true });
  return requests.filter((line) => !line.startsWith('GET '));
}

test('a subtitle over its limit is refused before anything reaches App Store Connect', async () => {
  const before = await writesSent();
  const subtitle = 'A calm notebook for ideas, lists and journals';  // 45 characters
  const result = await session.client.callTool({
    name: 'vantrel_push_metadata', arguments: { app: 'Notes', locale: 'en-US', subtitle },
  });
  assert.equal(result.isError, true);
  assert.equal(
    textOf(result),
    'Invalid argument: subtitle for en-US is 45 characters, over its App Store limit of 30. Nothing was sent.',
  );
  assert.deepEqual(await writesSent(), before);
  const pulled = await call('vantrel_pull_metadata', { app: 'Notes', locales: ['en-US'] });
  assert.equal(pulled.locales['en-US'].subtitle, 'Ideas, kept');
});

test('a write tool refuses an argument it does not declare and writes nothing', async () => {
  const before = await writesSent();
  const result = await session.client.callTool({
    name: 'vantrel_expand_english', arguments: { app: 'Notes', dry_run: true },
  });
  assert.equal(result.isError, true);
  assert.equal(textOf(result), "Invalid argument: unknown argument 'dry_run'");
  assert.deepEqual(await writesSent(), before);
  const { tools } = await session.client.listTools();
  const schemas = Object.fromEntries(tools.map((tool) => [tool.name, tool.inputSchema]));
  assert.equal(schemas.vantrel_expand_english.additionalProperties, false);
  assert.equal(schemas.vantrel_pull_metadata.additionalProperties, undefined);
  // A read tool still ignores a member it does not know.
  const pulled = await call('vantrel_pull_metadata', { app: 'Notes', dry_run: true });
  assert.ok(pulled.locales['en-US']);
  assert.equal(pulled.locales['en-AU'], undefined);
});

test('a reply to a review of the world is held by the world as pending', async () => {
  const status = await call('vantrel_review_status', { app: 'Notes' });
  assert.equal(status.recentReviews[0].id, 'r1');
  const reply = await call('vantrel_respond_to_review', { review_id: 'r1', body: 'Fixed in 2.2, thank you!' });
  assert.equal(reply.state, 'PENDING_PUBLISH');
  const { customerReviewResponses } = await standIn.command({ document: true });
  assert.equal(customerReviewResponses.length, 1);
  assert.equal(customerReviewResponses[0].review, 'r1');
  assert.equal(customerReviewResponses[0].responseBody, 'Fixed in 2.2, thank you!');
});

test('a screenshot upload replacing a set leaves the new file committed by its checksum', async () => {
  // A PNG's signature and header (1290 × 2796), then filler: more than one upload part.
  const header = Buffer.from('89504e470d0a1a0a0000000d494844520000050a00000aec', 'hex');
  const bytes = Buffer.concat([header, Buffer.alloc(1536 * 1024, 7)]);
  const file = join(home.home, 'home.png');
  writeFileSync(file, bytes);
  await call('vantrel_upload_screenshots', {
    app: 'Notes', mode: 'replace_set', uploads: [{ locale: 'en-US', display_type: 'APP_IPHONE_67', files: [file] }],
  });
  const { screenshotSets } = await standIn.command({ document: true });
  const shots = screenshotSets.flatMap((set) => set.screenshots.map((shot) => ({ set: set.screenshotDisplayType, ...shot })));
  assert.deepEqual(shots, [{
    set: 'APP_IPHONE_67', id: shots[0]?.id, fileName: 'home.png', fileSize: bytes.length,
    sourceFileChecksum: createHash('md5').update(bytes).digest('hex'), assetDeliveryState: { state: 'COMPLETE' },
  }]);
});
