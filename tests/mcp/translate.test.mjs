// The translate tool through the official MCP client against the stand-in App Store Connect and AI
// service programs: what it asks the AI and what it writes back.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { connect, makeHome, startStandIn, startStandInAI, textOf } from './helpers.mjs';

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
          localizations: [{ id: 'vl-en', locale: 'en-US', description: 'A notebook.', supportUrl: 'https://example.com/help' }],
        },
      ],
      appInfos: [
        {
          id: 'ai1',
          appStoreState: 'PREPARE_FOR_SUBMISSION',
          localizations: [{ id: 'il-en', locale: 'en-US', name: 'Notes', privacyPolicyUrl: 'https://example.com/privacy' }],
        },
      ],
    },
  ],
};

const home = makeHome();
let standIn;
let ai;
let session;

before(async () => {
  standIn = await startStandIn(home, world);
  ai = await startStandInAI(home, { secret: 'e2e-secret', replies: [{ when: 'to de-DE:', content: 'Ein Notizbuch.' }] });
  session = await connect(standIn.env(ai.env()));
});

after(async () => {
  await session?.close();
  await ai?.stop();
  await standIn?.stop();
  home.remove();
});

test('codes that spell one locale are translated, billed and written once', async () => {
  const result = await session.client.callTool({
    name: 'vantrel_translate_field',
    arguments: { app: 'Notes', field: 'description', target_locales: ['de-DE', 'de_de', 'DE-DE'], apply: true },
  });
  assert.equal(result.isError, undefined, textOf(result));
  const reply = JSON.parse(textOf(result));
  assert.deepEqual(reply.translations.map((entry) => [entry.locale, entry.value, entry.applied]), [['de-DE', 'Ein Notizbuch.', true]]);
  assert.equal(reply.usage.monthlyUsed, 1);
  assert.equal(reply.summary, 'Translated description from en-US into 1 locale(s) — pushed to ASC (IOS).');

  const { requests } = await ai.command({ requests: true });
  assert.equal(requests.length, 1);
  assert.ok(requests[0].valid, requests[0].problem);
  const { requests: sent } = await standIn.command({ requests: true });
  assert.deepEqual(sent.filter((line) => !line.startsWith('GET ')), ['POST /v1/appStoreVersionLocalizations']);
  const pulled = JSON.parse(textOf(await session.client.callTool({ name: 'vantrel_pull_metadata', arguments: { app: 'Notes' } })));
  assert.equal(pulled.locales['de-DE'].description, 'Ein Notizbuch.');
});
