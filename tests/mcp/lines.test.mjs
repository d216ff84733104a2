// What the server makes of a request line, through the official MCP client against the stand-in App
// Store Connect program: ping and the protocol's own requests are answered while a tool call runs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { InitializeResultSchema } from '@modelcontextprotocol/sdk/types.js';
import { connect, makeHome, startStandIn, textOf } from './helpers.mjs';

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
