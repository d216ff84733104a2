// The server against the official MCP client: handshake, catalogue, ping, job tools, chart tool and
// the error answers of the protocol.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { connect, makeHome, oneOffKey, rawExchange, textOf } from './helpers.mjs';

const home = makeHome();
let session;

before(async () => {
  session = await connect(home.env(oneOffKey()));
});

after(async () => {
  await session?.close();
  home.remove();
});

test('initialize answers with the server name, version and tools capability', () => {
  assert.deepEqual(session.client.getServerVersion(), { name: 'vantrel-mcp', version: '0.1.0' });
  assert.deepEqual(session.client.getServerCapabilities(), { tools: { listChanged: true } });
  assert.equal(session.protocolVersion(), '2025-11-25');
});

test('initialize answers a version the server speaks and never echoes an unknown one', async () => {
  const initialize = (id, protocolVersion) =>
    JSON.stringify({ jsonrpc: '2.0', id, method: 'initialize', params: { protocolVersion, capabilities: {}, clientInfo: { name: 'raw', version: '1' } } }) + '\n';
  const { replies } = await rawExchange(home.env(), [
    initialize(1, '2024-11-05'), initialize(2, '2025-03-26'), initialize(3, '2025-06-18'),
    initialize(4, 'banana'), initialize(5, '2024-10-07'),
  ], 5);
  assert.deepEqual(replies.map((reply) => reply.result.protocolVersion),
    ['2024-11-05', '2025-03-26', '2025-06-18', '2025-11-25', '2025-11-25']);
  assert.deepEqual(replies.map((reply) => reply.id), [1, 2, 3, 4, 5]);
});

test('requests the client could not match are refused with -32600 and an id it can use', async () => {
  const { replies, lines, stderr } = await rawExchange(home.env(), [
    '{"jsonrpc":"2.0","id":5}\n',
    '[{"jsonrpc":"2.0","id":6,"method":"ping"}]\n',
    '{"jsonrpc":"2.0","id":true,"method":"initialize"}\n',
    '{"jsonrpc":"2.0","id":{"a":1},"method":"ping"}\n',
    '{"jsonrpc":"2.0","id":18446744073709551615,"method":"ping"}\n',
    Buffer.from([...Buffer.from('{"jsonrpc":"2.0","id":9,"method":"p'), 0xff, ...Buffer.from('"}\n')]),
    '{"jsonrpc":"2.0","method":"x\\n[vantrel-mcp] forged"}\n',
  ], 6);
  assert.deepEqual(replies[0].id, 5);
  for (const reply of replies.slice(0, 4)) assert.equal(reply.error.code, -32600, JSON.stringify(reply));
  for (const reply of replies.slice(1, 4)) assert.equal(reply.id, null);
  assert.ok(replies[0].error.message.startsWith('Invalid Request: '));
  assert.equal(lines[4], '{"jsonrpc":"2.0","id":18446744073709551615,"result":{}}');
  assert.deepEqual(replies[5], { jsonrpc: '2.0', id: 9, error: { code: -32700, message: 'Parse error: $: the line is not valid UTF-8' } });
  for (const line of stderr.split('\n').filter(Boolean)) assert.ok(line.startsWith('[vantrel-mcp] '), line);
  assert.match(stderr, /notification: x\\n\[vantrel-mcp\] forged/);
});

test('tools/list returns the built tools in catalogue order with valid descriptors', async () => {
  const { tools } = await session.client.listTools();
  // The unit tests hold the golden file to the catalogue order; here the names arrive in that order.
  const goldenNames = JSON.parse(readFileSync(new URL('../Server/data/tools-list.json', import.meta.url), 'utf8'))
    .tools.map((tool) => tool.name);
  assert.deepEqual(tools.map((tool) => tool.name), goldenNames);
  for (const tool of tools) {
    assert.equal(tool.inputSchema.type, 'object');
    assert.ok(!tool.description.endsWith('\n'));
    for (const line of tool.description.split('\n')) assert.ok(!line.endsWith(' '), `${tool.name}: '${line}'`);
    for (const name of tool.inputSchema.required ?? []) assert.ok(name in tool.inputSchema.properties, `${tool.name}: ${name}`);
  }
  // Every descriptor word for word, as committed beside the unit tests.
  const golden = JSON.parse(readFileSync(new URL('../Server/data/tools-list.json', import.meta.url), 'utf8'));
  assert.deepEqual(tools, golden.tools);
  const byName = (name) => tools.find((tool) => tool.name === name);
  assert.deepEqual(byName('vantrel_pull_metadata').inputSchema.required, ['app']);
  assert.deepEqual(byName('vantrel_job_status').inputSchema.required, ['jobId']);
  assert.deepEqual(byName('vantrel_upload_screenshots').inputSchema.properties.uploads.items.required, [
    'locale', 'display_type', 'files',
  ]);
  assert.deepEqual(byName('vantrel_expand_english').inputSchema.properties.fields.items.enum, [
    'name', 'subtitle', 'description', 'keywords', 'promotionalText',
  ]);
  assert.equal(byName('vantrel_list_jobs').inputSchema.required, undefined);
});

test('ping answers with an empty result', async () => {
  assert.deepEqual(await session.client.ping(), {});
});

test('job tools list, show and cancel a job on disk', async () => {
  const empty = await session.client.callTool({ name: 'vantrel_list_jobs', arguments: {} });
  assert.equal(empty.isError, undefined);
  assert.deepEqual(JSON.parse(textOf(empty)), { jobs: [] });

  const id = 'ship_e2etest00001';
  home.writeJob({
    id, tool: 'vantrel_build_and_ship', state: 'running', log: [], cancelRequested: false,
    createdAt: '2026-01-01T00:00:00Z', updatedAt: '2026-01-01T00:00:00Z', stage: 'Archiving (xcodebuild)',
  });
  const status = JSON.parse(textOf(await session.client.callTool({ name: 'vantrel_job_status', arguments: { jobId: id } })));
  assert.equal(status.jobId, id);
  assert.equal(status.state, 'running');
  assert.equal(status.stage, 'Archiving (xcodebuild)');

  const cancelled = JSON.parse(textOf(await session.client.callTool({ name: 'vantrel_cancel_job', arguments: { jobId: id } })));
  assert.equal(cancelled.cancelRequested, true);
  assert.equal(cancelled.log.at(-1).msg, 'Cancellation requested by client.');

  const listed = JSON.parse(textOf(await session.client.callTool({ name: 'vantrel_list_jobs', arguments: { limit: 5 } })));
  assert.equal(listed.count, 1);
  assert.deepEqual(listed.jobs[0].cancelRequested, true);

  const missing = await session.client.callTool({ name: 'vantrel_job_status', arguments: { jobId: '../etc/passwd' } });
  assert.equal(missing.isError, true);
  assert.equal(textOf(missing), "No job with id '../etc/passwd' on disk. Use vantrel_list_jobs to see recent ids.");
});

test('bad arguments and unknown tools come back as tool errors', async () => {
  const bad = await session.client.callTool({ name: 'vantrel_job_status', arguments: { jobId: 42 } });
  assert.equal(bad.isError, true);
  assert.equal(textOf(bad), "Invalid argument: missing required string 'jobId'");
  const unknown = await session.client.callTool({ name: 'vantrel_nope', arguments: {} });
  assert.equal(unknown.isError, true);
  assert.equal(textOf(unknown), 'Unknown tool: vantrel_nope');
  const chart = await session.client.callTool({ name: 'vantrel_render_chart', arguments: { type: 'pie', series: [] } });
  assert.equal(chart.isError, true);
  assert.equal(textOf(chart), "Invalid argument: type must be 'line' or 'bar' (got 'pie')");
});

test('the chart tool returns SVG, a data URI and a markdown image', async () => {
  const result = await session.client.callTool({
    name: 'vantrel_render_chart',
    arguments: { type: 'bar', title: 'Downloads', series: [{ name: 'US', points: [{ x: 'Mon', y: 3 }, { x: 'Tue', y: 5 }] }] },
  });
  assert.equal(result.isError, undefined, textOf(result));
  const chart = JSON.parse(textOf(result));
  assert.ok(chart.svg.startsWith('<svg xmlns="http://www.w3.org/2000/svg"'));
  assert.equal(Buffer.from(chart.dataURI.slice('data:image/svg+xml;base64,'.length), 'base64').toString(), chart.svg);
  assert.equal(chart.markdownImage, `![Downloads](${chart.dataURI})`);
  assert.equal(chart.pointCount, 2);
});

test('without credentials the chart tool reports the missing key', async () => {
  const bare = makeHome();
  const other = await connect(bare.env());
  try {
    const result = await other.client.callTool({ name: 'vantrel_render_chart', arguments: { series: [] } });
    assert.equal(result.isError, true);
    assert.ok(textOf(result).startsWith('App Store Connect credentials not configured: No active workspace'));
    const jobs = await other.client.callTool({ name: 'vantrel_list_jobs', arguments: {} });
    assert.equal(jobs.isError, undefined);
  } finally {
    await other.close();
    bare.remove();
  }
});

test('malformed lines, unknown methods and bad tool calls get JSON-RPC errors', async () => {
  const { replies, stderr, code } = await rawExchange(home.env(), [
    '{not json\n',
    '{"jsonrpc":"2.0","id":1,"method":"resources/list"}\n',
    '{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":5}}\n',
    '{"jsonrpc":"2.0","method":"notifications/initialized"}\n',
    '{"jsonrpc":"2.0","id":3,"method":"shutdown"}\n',
    '{"jsonrpc":"2.0","id":4,"method":"ping"}\n',
  ], 5);
  assert.equal(replies[0].id, null);
  assert.equal(replies[0].error.code, -32700);
  assert.ok(replies[0].error.message.startsWith('Parse error: '));
  assert.deepEqual(replies[1], { jsonrpc: '2.0', id: 1, error: { code: -32601, message: 'Method not found: resources/list' } });
  assert.deepEqual(replies[2].error, { code: -32602, message: 'tools/call requires { name, arguments }' });
  assert.deepEqual(replies[3], { jsonrpc: '2.0', id: 3, result: null });
  assert.deepEqual(replies[4], { jsonrpc: '2.0', id: 4, result: {} });
  assert.equal(code, 0);
  for (const line of stderr.split('\n').filter(Boolean)) assert.ok(line.startsWith('[vantrel-mcp] '), line);
  assert.match(stderr, /notification: notifications\/initialized/);
});
