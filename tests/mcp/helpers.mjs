// Starting the built server for a test: a private home folder, the official client over stdio, and
// raw line-level access for what the client cannot send.
import { spawn } from 'node:child_process';
import { generateKeyPairSync } from 'node:crypto';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { once } from 'node:events';
import { createInterface } from 'node:readline';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

export const serverPath = process.env.VANTREL_MCP;
if (!serverPath) throw new Error('VANTREL_MCP must name the built vantrel-mcp');

export function makeHome() {
  const home = mkdtempSync(join(tmpdir(), 'vantrel-mcp-e2e-'));
  const dataHome = join(home, '.local', 'share');
  const jobs = join(dataHome, 'Pondrel', 'com.quenlow.pondrel', 'jobs');
  return {
    home,
    dataHome,
    jobs,
    env(extra = {}) {
      return { PATH: process.env.PATH, HOME: home, XDG_DATA_HOME: dataHome, ...extra };
    },
    writeJob(status) {
      mkdirSync(jobs, { recursive: true, mode: 0o700 });
      writeFileSync(join(jobs, `${status.id}.status.json`), JSON.stringify(status), { mode: 0o600 });
    },
    remove() {
      rmSync(home, { recursive: true, force: true });
    },
  };
}

// A throw-away App Store Connect key given to the server through its environment.
export function oneOffKey(extra = {}) {
  const { privateKey } = generateKeyPairSync('ec', { namedCurve: 'prime256v1' });
  return {
    VANTREL_ASC_KEY_ID: 'TESTKEY123',
    VANTREL_ASC_ISSUER_ID: '00000000-0000-0000-0000-000000000000',
    VANTREL_ASC_KEY_PEM: privateKey.export({ type: 'pkcs8', format: 'pem' }),
    ...extra,
  };
}

export async function connect(env) {
  const transport = new StdioClientTransport({ command: serverPath, args: [], env, stderr: 'pipe' });
  const stderr = [];
  transport.stderr?.on('data', (chunk) => stderr.push(chunk.toString()));
  // The client hands the version it settled on to its transport; keep it for the tests.
  let protocolVersion;
  transport.setProtocolVersion = (version) => (protocolVersion = version);
  const client = new Client({ name: 'vantrel-e2e', version: '1.0.0' });
  await client.connect(transport);
  return { client, stderr, protocolVersion: () => protocolVersion, pid: () => transport.pid, close: () => client.close() };
}

// Sends raw lines and collects one reply line per expected reply, in order.
export async function rawExchange(env, lines, expectedReplies) {
  const child = spawn(serverPath, [], { env, stdio: ['pipe', 'pipe', 'pipe'] });
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (chunk) => (stdout += chunk));
  child.stderr.on('data', (chunk) => (stderr += chunk));
  child.stdin.end(Buffer.concat(lines.map((line) => (Buffer.isBuffer(line) ? line : Buffer.from(line)))));
  const [code] = await once(child, 'exit');
  const replyLines = stdout.split('\n').filter((line) => line.length > 0);
  const replies = replyLines.map((line) => JSON.parse(line));
  if (replies.length !== expectedReplies) {
    throw new Error(`expected ${expectedReplies} replies, got ${replies.length}: ${stdout}`);
  }
  return { replies, lines: replyLines, stderr, code };
}

export function textOf(result) {
  return result.content.map((item) => item.text).join('');
}

// The stand-in App Store Connect program serving `world` (see tests/mcp/StandInASCProgram.cpp). Its
// env() points a server at it with the stand-in's own test key, plus any variables given.
export async function startStandIn(home, world) {
  const program = process.env.VANTREL_STAND_IN_ASC;
  if (!program) throw new Error('VANTREL_STAND_IN_ASC must name the built stand-in-asc');
  const worldPath = join(home.home, 'world.json');
  writeFileSync(worldPath, JSON.stringify(world));
  const child = spawn(program, [worldPath], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const nextLine = async () => {
    const { value, done } = await lines.next();
    if (done) throw new Error('the stand-in App Store Connect ended');
    return JSON.parse(value);
  };
  const ready = await nextLine();
  return {
    env: (extra = {}) =>
      home.env({
        VANTREL_ASC_KEY_ID: ready.keyID,
        VANTREL_ASC_ISSUER_ID: ready.issuerID,
        VANTREL_ASC_KEY_PEM: ready.privateKeyPEM,
        VANTREL_ASC_BASE_URL: ready.baseURL,
        VANTREL_ALLOW_LOOPBACK_HTTP: '1',
        ...extra,
      }),
    async command(request) {
      child.stdin.write(JSON.stringify(request) + '\n');
      return nextLine();
    },
    async stop() {
      child.stdin.end();
      if (child.exitCode === null) await once(child, 'exit');
    },
  };
}

// The stand-in AI service program serving `world` ({"secret", "replies"}, see
// tests/mcp/StandInAIProgram.cpp). Its env() adds what points a server at it.
export async function startStandInAI(home, world) {
  const program = process.env.VANTREL_STAND_IN_AI;
  if (!program) throw new Error('VANTREL_STAND_IN_AI must name the built stand-in-ai');
  const worldPath = join(home.home, 'ai-world.json');
  writeFileSync(worldPath, JSON.stringify(world));
  const child = spawn(program, [worldPath], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const nextLine = async () => {
    const { value, done } = await lines.next();
    if (done) throw new Error('the stand-in AI service ended');
    return JSON.parse(value);
  };
  const ready = await nextLine();
  return {
    env: () => ({ VANTREL_AI_PROXY_URL: ready.baseURL, VANTREL_AI_PROXY_SECRET: world.secret, VANTREL_ALLOW_LOOPBACK_HTTP: '1' }),
    async command(request) {
      child.stdin.write(JSON.stringify(request) + '\n');
      return nextLine();
    },
    async stop() {
      child.stdin.end();
      if (child.exitCode === null) await once(child, 'exit');
    },
  };
}

// The most memory the process has held at once so far, in KiB.
export function peakResidentKiB(pid) {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((entry) => entry.startsWith('VmHWM:'));
  return Number(line.split(/\s+/)[1]);
}
