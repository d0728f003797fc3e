// node --import .../node-packages.mjs SCRIPT: the packages SCRIPT imports come
// from the folder QUINTA_NODE_PACKAGES names, where `npm ci` ran (a build
// tree), so the sources stay free of node_modules and may be read-only.
import { register } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const packages = process.env.QUINTA_NODE_PACKAGES;
if (packages) {
  register('./node-packages-hooks.mjs', import.meta.url, {
    data: { parentURL: pathToFileURL(path.join(path.resolve(packages), 'package.json')).href },
  });
}
