// Every .js and .mjs of the repository through ESLint (eslint.config.mjs)
// and Prettier (.prettierrc.json); fails on a finding or a file Prettier
// would change. --write formats the files in place instead (`make format`).
//
//   node --import scripts/node-packages.mjs scripts/check-js.mjs [--write] [ROOT]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { ESLint } from 'eslint';
import * as prettier from 'prettier';

const args = process.argv.slice(2);
const write = args.includes('--write');
const root = path.resolve(args.find((a) => a !== '--write') ?? path.join(import.meta.dirname, '..'));
const files = execFileSync('git', ['ls-files', '--cached', '--others', '--exclude-standard', '*.js', '*.mjs'], {
  cwd: root,
  encoding: 'utf8',
})
  .split('\n')
  .filter((f) => f !== '')
  .map((f) => path.join(root, f));

let failed = false;
for (const file of files) {
  const text = fs.readFileSync(file, 'utf8');
  const options = { ...(await prettier.resolveConfig(file)), filepath: file };
  if (write) {
    const formatted = await prettier.format(text, options);
    if (formatted !== text) fs.writeFileSync(file, formatted);
  } else if (!(await prettier.check(text, options))) {
    console.log(`${path.relative(root, file)}: not as Prettier formats it (make format mends it)`);
    failed = true;
  }
}
const eslint = new ESLint({ cwd: root });
const results = await eslint.lintFiles(files);
const report = (await eslint.loadFormatter('stylish')).format(results);
if (report) console.log(report);
if (results.some((r) => r.errorCount + r.warningCount > 0)) failed = true;
console.log(`${files.length} files ${failed ? 'with findings' : 'clean'}`);
process.exit(failed ? 1 : 0);
