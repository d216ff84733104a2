// The release tools through the official MCP client against the stand-in App Store Connect program:
// build-and-ship as a detached job (with the stand-in xcrun of tests/Server/data), its cancellation and
// preflight failure, the direct-distribution tool without credentials, and one short call per other
// release tool.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { connect, makeHome, startStandIn, textOf } from './helpers.mjs';

const fakeXcrun = fileURLToPath(new URL('../Server/data/fake-xcrun', import.meta.url));

const world = {
  apps: [
    {
      id: '100',
      name: 'Notes',
      bundleId: 'com.example.notes',
      versions: [
        { id: 'v1', platform: 'IOS', versionString: '2.1', appStoreState: 'PREPARE_FOR_SUBMISSION' },
        {
          id: 'v0', platform: 'IOS', versionString: '2.0', appStoreState: 'PENDING_DEVELOPER_RELEASE',
          phasedRelease: { id: 'pr1', phasedReleaseState: 'ACTIVE', currentDayNumber: 2 },
        },
      ],
      builds: [
        { id: 'b42', version: '42', processingState: 'VALID', platform: 'IOS', marketingVersion: '2.1' },
        { id: 'b41', version: '41', processingState: 'VALID', platform: 'IOS', marketingVersion: '2.1', usesNonExemptEncryption: false },
      ],
      betaGroups: [
        { id: 'g1', name: 'Team', isInternalGroup: true },
        { id: 'g2', name: 'Public', isInternalGroup: false, publicLinkEnabled: true },
      ],
    },
  ],
};

const home = makeHome();
const run = join(home.home, 'run');
const xcrunLog = join(home.home, 'xcrun.log');
const hold = join(home.home, 'hold');
let standIn;
const workers = new Set();

function env(extra = {}) {
  return { ...standIn.env(), VANTREL_XCRUN: fakeXcrun, XDG_RUNTIME_DIR: run, FAKE_XCRUN_LOG: xcrunLog, ...extra };
}

async function withSession(extra, body) {
  const session = await connect(env(extra));
  try {
    return await body(session);
  } finally {
    await session.close();
  }
}

async function call(session, name, args) {
  const result = await session.client.callTool({ name, arguments: args });
  assert.equal(result.isError, undefined, textOf(result));
  return JSON.parse(textOf(result));
}

function statusOnDisk(id) {
  return JSON.parse(readFileSync(join(home.jobs, `${id}.status.json`), 'utf8'));
}

async function until(check, what) {
  for (let i = 0; i < 600; i += 1) {
    const value = check();
    if (value) return value;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`timed out waiting for ${what}`);
}

async function finished(id) {
  const status = await until(() => {
    const s = statusOnDisk(id);
    if (s.workerPid) workers.add(s.workerPid);
    return ['succeeded', 'failed', 'cancelled'].includes(s.state) ? s : null;
  }, `job ${id}`);
  return status;
}

function filesUnder(folder) {
  const out = [];
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) out.push(...filesUnder(path));
    else if (entry.isFile()) out.push(path);
  }
  return out;
}

before(async () => {
  standIn = await startStandIn(home, world);
  mkdirSync(run, { recursive: true, mode: 0o700 });
  mkdirSync(join(home.home, 'src', 'Notes.xcodeproj'), { recursive: true });
  const configs = join(home.dataHome, 'Pondrel', 'com.quenlow.pondrel');
  mkdirSync(configs, { recursive: true, mode: 0o700 });
  writeFileSync(
    join(configs, 'mcp-build-configs.json'),
    JSON.stringify({
      version: 1,
      configs: {
        'com.example.notes#ios': {
          projectPath: join(home.home, 'src', 'Notes.xcodeproj'), scheme: 'Notes', platform: 'ios',
        },
      },
    }),
  );
});

after(async () => {
  for (const pid of workers) {
    try {
      process.kill(pid, 'SIGTERM');
    } catch {
      // already gone
    }
  }
  await standIn?.stop();
  home.remove();
});

test('build_and_ship answers at once and its worker finishes after the server is gone', async () => {
  const started = await withSession({ FAKE_XCRUN_HOLD: hold }, async (session) => {
    const answer = await call(session, 'vantrel_build_and_ship', { app: 'Notes', submit: true });
    assert.equal(answer.status, 'queued');
    assert.match(answer.jobId, /^ship_[a-z0-9]{12}$/);
    assert.equal(answer.pollHint.value, answer.jobId);
    await until(() => existsSync(`${hold}.started`), 'the archive to start');
    return answer;
  });
  // The server has exited; the worker still holds the archive.
  const running = statusOnDisk(started.jobId);
  assert.equal(running.state, 'running');
  assert.notEqual(running.workerPid, undefined);
  workers.add(running.workerPid);
  writeFileSync(hold, 'go');
  const done = await finished(started.jobId);
  assert.equal(done.state, 'succeeded', done.error);

  await withSession({}, async (session) => {
    const status = await call(session, 'vantrel_job_status', { jobId: started.jobId });
    const messages = status.log.map((entry) => entry.msg);
    const order = [
      'Resolving app on ASC', 'Archiving (xcodebuild)', 'Archive complete (', 'Exporting .ipa', 'Export complete (',
      'Uploading to App Store Connect (altool)', 'Upload complete (',
      'Waiting for Apple to process build, then submitting for review', 'Submitted for review.',
    ];
    let at = 0;
    for (const expected of order) {
      at = messages.findIndex((message, i) => i >= at && message.startsWith(expected));
      assert.ok(at >= 0, `${expected} in ${JSON.stringify(messages)}`);
    }
    const result = JSON.parse(status.result);
    // The job's own folder stays with the archive and the package the result names.
    assert.ok(result.archiveURL.includes(join('vantrel-ship', 'com.example.notes', 'ios', started.jobId)),
      result.archiveURL);
    assert.ok(existsSync(join(result.archiveURL, 'Info.plist')), result.archiveURL);
    assert.ok(statSync(result.ipaURL).isFile(), result.ipaURL);
    assert.equal(result.submit.submitted, true);
    assert.equal(result.submit.buildId, 'b42');
    assert.equal(result.submit.versionString, '2.1');
  });
  const world = await standIn.command({ document: true });
  assert.equal(world.reviewSubmissions[0].state, 'WAITING_FOR_REVIEW');
});

test('a cancel during a held archive ends the job cancelled before the export', async () => {
  rmHold();
  const id = await withSession({ FAKE_XCRUN_HOLD: hold }, async (session) => {
    const { jobId } = await call(session, 'vantrel_build_and_ship', { app: 'Notes' });
    await until(() => existsSync(`${hold}.started`), 'the archive to start');
    await call(session, 'vantrel_cancel_job', { jobId });
    writeFileSync(hold, 'go');
    return jobId;
  });
  const done = await finished(id);
  assert.equal(done.state, 'cancelled');
  const messages = done.log.map((entry) => entry.message ?? entry.msg);
  assert.ok(messages.includes('Exporting .ipa'), JSON.stringify(messages));
  assert.ok(!messages.some((message) => message.startsWith('Export complete')));
});

test('SIGTERM to the worker stops the held archive, removes the staged key and ends the job cancelled', async () => {
  rmHold();
  const started = () => existsSync(`${hold}.started`) && readFileSync(`${hold}.started`, 'utf8').trim();
  const id = await withSession({ FAKE_XCRUN_HOLD: hold }, async (session) => {
    const { jobId } = await call(session, 'vantrel_build_and_ship', { app: 'Notes' });
    await until(started, 'the archive to start');
    return jobId;
  });
  const { workerPid } = statusOnDisk(id);
  workers.add(workerPid);
  const archiver = Number(started());
  const staged = () => readdirSync(run).filter((name) => name.startsWith('vantrel-mcp-altool-'));
  assert.equal(staged().length, 1);
  process.kill(workerPid, 'SIGTERM');
  const done = await finished(id);
  assert.equal(done.state, 'cancelled');
  const messages = done.log.map((entry) => entry.message ?? entry.msg);
  assert.equal(messages.at(-1), 'Worker stopped by a signal and exited.');
  assert.ok(!messages.some((message) => message.startsWith('Archive complete')), JSON.stringify(messages));
  assert.deepEqual(staged(), []);
  assert.throws(() => process.kill(archiver, 0), { code: 'ESRCH' }); // stopped with the job, not left running
});

test('without xcrun the job fails at the preflight', async () => {
  const id = await withSession({ VANTREL_XCRUN: join(home.home, 'no-xcrun') }, async (session) => {
    const { jobId } = await call(session, 'vantrel_build_and_ship', { app: 'com.example.notes' });
    return jobId;
  });
  const done = await finished(id);
  assert.equal(done.state, 'failed');
  assert.equal(done.error, `xcrun not found at ${join(home.home, 'no-xcrun')} — install Xcode command-line tools.`);
});

test('no staged key folder or private key is left in any file', async () => {
  assert.deepEqual(readdirSync(run).filter((name) => name.startsWith('vantrel-mcp-altool-')), []);
  for (const path of filesUnder(home.home)) {
    if (statSync(path).size > 10_000_000) continue;
    assert.ok(!readFileSync(path, 'utf8').includes('PRIVATE KEY'), path);
  }
  for (const line of readFileSync(xcrunLog, 'utf8').split('\n').filter(Boolean)) {
    assert.ok(line.split('|')[1] === 'clean', line);
  }
});

test('the direct tool runs without credentials and only in its own project', async () => {
  const repo = join(home.home, 'repo');
  mkdirSync(join(repo, 'scripts'), { recursive: true });
  mkdirSync(join(repo, 'dist'), { recursive: true });
  writeFileSync(
    join(repo, 'scripts', 'release.sh'),
    `printf '%s' '{"version":"1.0","buildNumber":"3","dmgPath":"dist/V.dmg","dmgBytes":2097152}' >dist/release-manifest.json\n`,
  );
  const session = await connect(home.env({ VANTREL_PROJECT_ROOT: repo }));
  try {
    const built = await call(session, 'vantrel_build_and_distribute_direct', { skip_notarize: true });
    assert.equal(built.buildNumber, '3');
    assert.match(built.summary, /^Built Vantrel 1\.0 \(build 3\) — signed only, NOT notarized in \d+s\.\nDMG: dist\/V\.dmg \(2 MB\)\n⚠ No Sparkle signature/);
    const foreign = await session.client.callTool({
      name: 'vantrel_build_and_distribute_direct', arguments: { project_root: home.home },
    });
    assert.equal(foreign.isError, true);
    assert.equal(textOf(foreign), `Invalid argument: project_root '${home.home}' is not this server's project (VANTREL_PROJECT_ROOT).`);
  } finally {
    await session.close();
  }
});

test('one short call per other release tool', async () => {
  await withSession({ FAKE_XCRUN_SETTINGS: '2.1 42' }, async (session) => {
    const builds = await call(session, 'vantrel_list_builds', { app: 'Notes', platform: 'ios' });
    assert.equal(builds.summary, 'Found 2 build(s) — 2 VALID, 0 PROCESSING, 0 failed/invalid.');
    const groups = await call(session, 'vantrel_list_beta_groups', { app: 'Notes' });
    assert.equal(groups.summary, 'Found 2 beta groups on Notes — 1 internal, 1 external.');
    const created = await call(session, 'vantrel_create_version', { app: 'Notes', version: '2.1' });
    assert.equal(created.created, false);
    const review = await call(session, 'vantrel_submit_for_review', { app: 'Notes', wait_for_processing: false });
    assert.equal(review.reusedExistingDraft, false);
    assert.equal(review.buildNumber, '42');
    const beta = await call(session, 'vantrel_submit_for_beta_review', { app: 'Notes', groups: ['public'], whats_new: 'Sync' });
    assert.equal(beta.summary, 'Sent Notes build #42 to TestFlight (1 group); queued for Beta App Review.');
    const strategy = await call(session, 'vantrel_set_release_strategy', { app: 'Notes', strategy: 'phased' });
    assert.equal(strategy.phasedRelease, 'created');
    const paused = await call(session, 'vantrel_phased_release_control', { app: 'Notes', action: 'pause' });
    assert.equal(paused.versionId, 'v0');
    assert.equal(paused.stateAfter, 'PAUSED');
    const released = await call(session, 'vantrel_release_now', { app: 'Notes' });
    assert.equal(released.versionId, 'v0');
    const bumped = await call(session, 'vantrel_bump_xcode_version', { app: 'Notes' });
    assert.deepEqual(bumped.actions, ['build number bumped']);
  });
  const world = await standIn.command({ document: true });
  assert.deepEqual(world.releaseRequests, ['v0']);
  assert.equal(world.apps[0].versions[0].phasedRelease.phasedReleaseState, 'INACTIVE');
});

test('a marketing version tens of kilobytes long is refused and the server keeps serving', async () => {
  await withSession({}, async (session) => {
    const long = `${'1'.repeat(40000)}x`;
    const refused = await session.client.callTool({
      name: 'vantrel_bump_xcode_version', arguments: { app: 'Notes', marketing_version: long },
    });
    assert.equal(refused.isError, true);
    assert.equal(textOf(refused), `Invalid argument: marketing_version must be X.Y or X.Y.Z, got '${'1'.repeat(80)}…'`);
    const builds = await call(session, 'vantrel_list_builds', { app: 'Notes', platform: 'ios' });
    assert.equal(builds.totals.returned, 2);
  });
});

function rmHold() {
  for (const path of [hold, `${hold}.started`]) {
    try {
      rmSync(path);
    } catch {
      // not there
    }
  }
}
