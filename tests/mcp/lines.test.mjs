// What the server makes of a request line, through the official MCP client against the stand-in App
// Store Connect program: a line it cannot read whole is still answered for its id (the clients write
// the id last, after the params), a line too large to read is refused without being held, and ping
// and the protocol's own requests are answered while a tool call runs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { InitializeResultSchema } from '@modelcontextprotocol/sdk/types.js';
import { connect, makeHome, peakResidentKiB, rawExchange, startStandIn, textOf } from './helpers.mjs';

const world = {
  apps: [{ id: '100', name: 'Notes', bundleId: 'com.example.notes', versions: [], appInfos: [] }],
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

test('a text cut inside an emoji is read with U+FFFD and the call is answered', async () => {
  const result = await session.client.callTool({ name: 'vantrel_job_status', arguments: { jobId: 'ship_\ud83d' } });
  assert.equal(result.isError, true);
  assert.equal(textOf(result), "No job with id 'ship_\ufffd' on disk. Use vantrel_list_jobs to see recent ids.");
});

test('a line the reader refuses is answered with the id written after the fault', async () => {
  // As the official clients write a call, with what no JSON.stringify writes in its arguments.
  const call = (id, args) => Buffer.concat([
    Buffer.from('{"method":"tools/call","params":{"name":"vantrel_list_jobs","arguments":'),
    Buffer.from(args),
    Buffer.from(`},"jsonrpc":"2.0","id":${id}}\n`),
  ]);
  const { replies } = await rawExchange(home.env(), [
    call(1, '{"limit":1e309}'),
    call(2, [...Buffer.from('{"limit":"'), 0xe9, 0x61, ...Buffer.from('"}')]),
    call(3, `{"limit":${'['.repeat(600)}${']'.repeat(600)}}`),
    '{"jsonrpc":"2.0","id":4,"method":"ping"}\n',
  ], 4);
  assert.deepEqual(replies, [
    { jsonrpc: '2.0', id: 1, error: { code: -32700, message: 'Parse error: $: the data holds a number too large to read' } },
    { jsonrpc: '2.0', id: 2, error: { code: -32700, message: 'Parse error: $: the line is not valid UTF-8' } },
    { jsonrpc: '2.0', id: 3, error: { code: -32700, message: 'Parse error: $: the document is nested too deeply' } },
    { jsonrpc: '2.0', id: 4, result: {} },
  ]);
});

test('a 60 MB line of 20 million values is refused with its id unread, and the next ping is answered', async () => {
  const pid = session.pid();
  const before = peakResidentKiB(pid);
  const items = new Array(20_000_000).fill({});
  await assert.rejects(
    session.client.callTool({ name: 'vantrel_list_jobs', arguments: { items } }, undefined, { timeout: 120_000 }),
    (error) => {
      assert.equal(error.code, -32700);
      assert.match(error.message, /Parse error: the request holds more than the 262144 values/);
      return true;
    },
  );
  assert.deepEqual(await session.client.ping(), {});
  // Reading it whole took gigabytes; refused unread, it costs what the reader holds of one line at most.
  const grownKiB = peakResidentKiB(pid) - before;
  assert.ok(grownKiB < 32 * 1024, `the peak resident memory grew by ${grownKiB} KiB`);
  const listed = await session.client.callTool({ name: 'vantrel_list_jobs', arguments: {} });
  assert.equal(listed.isError, undefined, textOf(listed));
});

test('ping, tools/list and a second initialize are answered while a call waits on App Store Connect', async () => {
  const document = { data: [{ type: 'apps', id: '100', attributes: { name: 'Notes', bundleId: 'com.example.notes' } }] };
  assert.deepEqual(await standIn.command({ enqueue: { method: 'GET', path: '/v1/apps', document, delayMs: 6000 } }), { ok: true });
  const settled = [];
  const call = session.client.callTool({ name: 'vantrel_list_apps', arguments: {} }).then((result) => {
    settled.push('call');
    return result;
  });
  assert.deepEqual(await session.client.ping(), {});
  settled.push('ping');
  assert.ok((await session.client.listTools()).tools.length > 40);
  settled.push('tools/list');
  const again = await session.client.request({
    method: 'initialize',
    params: { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 'again', version: '1' } },
  }, InitializeResultSchema);
  assert.equal(again.protocolVersion, '2025-06-18');
  settled.push('initialize');
  const listed = await call;
  assert.equal(listed.isError, undefined, textOf(listed));
  assert.deepEqual(settled, ['ping', 'tools/list', 'initialize', 'call']);
});
