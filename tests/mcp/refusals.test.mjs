// What the server does not run and what it refuses, through the official MCP client against the
// stand-in App Store Connect program: a call cancelled or given up on, calls left queued when the
// client quits, a platform, locale or argument type the write tools do not know, and answers too large
// for the client. Nothing refused may reach App Store Connect, and the session stays open.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { connect, makeHome, serverPath, startStandIn, textOf } from './helpers.mjs';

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
          localizations: [{ id: 'il-en', locale: 'en-US', name: 'Notes', subtitle: 'Ideas, kept', privacyPolicyUrl: 'https://example.com/privacy' }],
        },
      ],
    },
  ],
};

const home = makeHome();
let standIn;
let session;

before(async () => {
  standIn = await startStandIn(home, world);
  session = await connect(standIn.env());
});

after(async () => {
  await session?.close();
  await standIn?.stop();
  home.remove();
});

async function writesSent() {
  const { requests } = await standIn.command({ requests: true });
  return requests.filter((line) => !line.startsWith('GET '));
}

// The next listing of the apps is held this long, so the call that makes it runs that long.
async function holdNextAppListing(ms) {
  const document = { data: [{ type: 'apps', id: '100', attributes: { name: 'Notes', bundleId: 'com.example.notes' } }] };
  assert.deepEqual(await standIn.command({ enqueue: { method: 'GET', path: '/v1/apps', document, delayMs: ms } }), { ok: true });
}

const push = { app: 'Notes', locale: 'en-US', promotionalText: 'Written after all.' };

async function refusal(name, args) {
  const result = await session.client.callTool({ name, arguments: args });
  assert.equal(result.isError, true, textOf(result));
  return textOf(result);
}

test('a push cancelled or timed out behind a slow call never reaches App Store Connect', async () => {
  const before = await writesSent();
  await holdNextAppListing(3000);
  const slow = session.client.callTool({ name: 'vantrel_pull_metadata', arguments: { app: 'Notes' } });
  const abort = new AbortController();
  const aborted = session.client.callTool({ name: 'vantrel_push_metadata', arguments: push }, undefined, { signal: abort.signal });
  const timedOut = session.client.callTool({ name: 'vantrel_push_metadata', arguments: push }, undefined, { timeout: 500 });
  setTimeout(() => abort.abort('the user gave up'), 200);
  await assert.rejects(aborted);
  await assert.rejects(timedOut, /timed out/);
  const pulled = JSON.parse(textOf(await slow));
  assert.ok(pulled.locales['en-US']);
  const after = await session.client.callTool({ name: 'vantrel_pull_metadata', arguments: { app: 'Notes' } });
  assert.notEqual(JSON.parse(textOf(after)).locales['en-US'].promotionalText, push.promotionalText);
  assert.deepEqual(await writesSent(), before);
});

test('calls still queued when the client quits never run', async () => {
  const before = await writesSent();
  await holdNextAppListing(6000);
  const child = spawn(serverPath, [], { env: standIn.env(), stdio: ['pipe', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const call = (id, name, args) =>
    JSON.stringify({ jsonrpc: '2.0', id, method: 'tools/call', params: { name, arguments: args } }) + '\n';
  const listings = async () => (await standIn.command({ requests: true })).requests.filter((line) => line === 'GET /v1/apps').length;
  const listed = await listings();
  child.stdin.write(call(1, 'vantrel_pull_metadata', { app: 'Notes' }));
  while ((await listings()) === listed) await new Promise((resolve) => setTimeout(resolve, 20));
  // The pull now waits on App Store Connect; three pushes queue behind it, and the client quits.
  child.stdin.end(call(2, 'vantrel_push_metadata', push) + call(3, 'vantrel_push_metadata', push) + call(4, 'vantrel_push_metadata', push));
  const [code] = await once(child, 'exit');
  assert.equal(code, 0);
  assert.match(stderr, /3 tool call\(s\) not started at the end of input: they will not run/);
  assert.deepEqual(await writesSent(), before);
});

test('a platform the tools do not know is refused and nothing is written', async () => {
  const before = await writesSent();
  for (const platform of ['mac os', 'macOS 14', 'WATCH_OS']) {
    assert.equal(
      await refusal('vantrel_push_metadata', { ...push, platform }),
      `Invalid argument: platform '${platform}' is not one of IOS / MAC_OS / TV_OS / VISION_OS`,
    );
  }
  assert.deepEqual(await writesSent(), before);
  const pushed = await session.client.callTool({ name: 'vantrel_push_metadata', arguments: { ...push, platform: 'ios' } });
  assert.equal(JSON.parse(textOf(pushed)).summary, 'Wrote en-US for Notes (IOS): updated version localization.');
});

test('a write tool refuses an argument of the wrong type before anything is sent', async () => {
  const before = await writesSent();
  assert.equal(
    await refusal('vantrel_push_metadata', { ...push, subtitle: 12345, description: 'Typed description.' }),
    'Invalid argument: subtitle must be a string',
  );
  assert.equal(
    await refusal('vantrel_upload_screenshots', {
      app: 'Notes', mode: 'replace-set', uploads: [{ locale: 'en-US', display_type: 'APP_IPHONE_67', files: ['/x.png'] }],
    }),
    "Invalid argument: mode 'replace-set' is not one of append / replace_set",
  );
  assert.equal(
    await refusal('vantrel_upload_screenshots', {
      app: 'Notes', uploads: [{ locale: 'en-US', display_type: 'APP_IPHONE_67', files: ['/x.png'], dry_run: true }],
    }),
    "Invalid argument: unknown argument 'uploads[0].dry_run'",
  );
  assert.deepEqual(await writesSent(), before);
});

test('a locale App Store Connect does not offer is refused; one spelled otherwise is written as its code', async () => {
  const before = await writesSent();
  const refused = await refusal('vantrel_push_metadata', { ...push, locale: 'xx-YY', privacy_url: 'https://example.com/p' });
  assert.match(refused, /^Invalid argument: locale 'xx-YY' is not an App Store Connect locale; nearest: /);
  assert.deepEqual(await writesSent(), before);

  const written = await session.client.callTool({ name: 'vantrel_push_metadata', arguments: { ...push, locale: 'en-us' } });
  assert.equal(written.isError, undefined, textOf(written));
  assert.equal(JSON.parse(textOf(written)).locale, 'en-US');
  assert.deepEqual((await writesSent()).slice(before.length), ['PATCH /v1/appStoreVersionLocalizations/vl-en']);
  const pulled = JSON.parse(textOf(await session.client.callTool({ name: 'vantrel_pull_metadata', arguments: { app: 'Notes' } })));
  assert.deepEqual(Object.keys(pulled.locales), ['en-US']);
});

test('an answer too large for the client is refused, and the session stays open', async () => {
  const hours = Array.from({ length: 8760 }, (_, hour) => ({ x: hour, y: (hour * 7) % 200 }));
  const series = ['habit', 'tracker', 'journal'].map((name) => ({ name, points: hours }));
  assert.equal(
    await refusal('vantrel_render_chart', { series }),
    'Invalid argument: the series hold 26280 points; a chart takes at most 5000 in all. Thin them or add ' +
      'them up (days instead of hours) first.',
  );
  const huge = 'a'.repeat(10 * 1024 * 1024);
  assert.equal(
    await refusal('vantrel_track_keyword', { app: huge, keyword: 'notes' }),
    `Could not find an ASC app matching '${'a'.repeat(80)}…'.`,
  );
  assert.equal(await refusal('vantrel_job_status', { jobId: huge }), `No job with id '${'a'.repeat(80)}…' on disk. Use vantrel_list_jobs to see recent ids.`);
  const chart = await session.client.callTool({ name: 'vantrel_render_chart', arguments: { series: [{ name: 'a', points: hours.slice(0, 24) }] } });
  assert.equal(chart.isError, undefined, textOf(chart));
});
