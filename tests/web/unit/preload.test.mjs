import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join, normalize, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const WEB = join(dirname(fileURLToPath(import.meta.url)), '../../../web');
const IMPORT = /(?:^|\n)\s*(?:import|export)\s[^'";]*?from\s+['"](\.[^'"]+)['"]/g;

// Every module the entry reaches, as paths under web/.
function reachedFrom(entry) {
  const seen = new Set();
  const todo = [entry];
  while (todo.length) {
    const file = todo.pop();
    if (seen.has(file)) continue;
    seen.add(file);
    const source = readFileSync(join(WEB, file), 'utf8');
    for (const [, spec] of source.matchAll(IMPORT)) todo.push(normalize(join(dirname(file), spec)));
  }
  seen.delete(entry);
  return [...seen].sort();
}

test('the page preloads exactly the modules its entry reaches', () => {
  const html = readFileSync(join(WEB, 'index.html'), 'utf8');
  const preloaded = [...html.matchAll(/<link rel="modulepreload" href="([^"]+)">/g)]
    .map(([, href]) => relative('.', normalize(href))).sort();
  assert.ok(html.includes('<script type="module" src="js/main.js"></script>'));
  assert.deepEqual(preloaded, reachedFrom('js/main.js'));
});
