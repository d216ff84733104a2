// The libraries the server opens only when a request needs them: without libcurl and libsecret it
// still starts and lists its tools, and a tool that needs HTTP fails with an error naming libcurl. A
// server that answered initialize and tools/list has mapped none of them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { connect, makeHome, serverPath, textOf } from './helpers.mjs';

// A folder searched first by the dynamic loader, holding files of the libraries' names that no loader
// can open.
function unloadableLibraries(home) {
  const folder = join(home.home, 'unloadable');
  mkdirSync(folder);
  for (const name of ['libcurl.so.4', 'libsecret-1.so.0']) writeFileSync(join(folder, name), 'not a library');
  return folder;
}

test('without libcurl and libsecret the server answers initialize and tools/list; an HTTP tool names libcurl', async () => {
  const home = makeHome();
  const session = await connect(home.env({ LD_LIBRARY_PATH: unloadableLibraries(home) }));
  try {
    const { tools } = await session.client.listTools();
    const golden = JSON.parse(readFileSync(new URL('../Server/data/tools-list.json', import.meta.url), 'utf8'));
    assert.deepEqual(tools, golden.tools);
    await session.client.ping();

    const result = await session.client.callTool({
      name: 'vantrel_competitor_intel',
      arguments: { bundleId: 'com.example.notes' },
    });
    assert.equal(result.isError, true);
    assert.match(textOf(result), /libcurl\.so\.4 could not be loaded/);

    // The server keeps serving after the failure.
    assert.equal((await session.client.listTools()).tools.length, golden.tools.length);
  } finally {
    await session.close();
    home.remove();
  }
});

test('a server that answered initialize and tools/list has mapped none of the libraries opened at first use', async () => {
  const home = makeHome();
  const child = spawn(serverPath, [], { env: home.env(), stdio: ['pipe', 'pipe', 'ignore'] });
  try {
    let replies = 0;
    const answered = new Promise((resolve) => {
      child.stdout.on('data', (chunk) => {
        replies += chunk.toString().split('\n').length - 1;
        if (replies >= 2) resolve();
      });
    });
    child.stdin.write(
      '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"e2e","version":"1"}}}\n' +
        '{"jsonrpc":"2.0","id":2,"method":"tools/list"}\n',
    );
    await answered;
    const maps = readFileSync(`/proc/${child.pid}/maps`, 'utf8');
    for (const library of [/libcurl/, /libsecret/, /libsqlite3/, /libplist/, /libz\.so/, /libcrypto/])
      assert.doesNotMatch(maps, library);
  } finally {
    child.stdin.end();
    await once(child, 'exit');
    home.remove();
  }
});
