// ESLint for the repository's JavaScript: the page's modules and service
// worker in the browser, the drive's code inside the program's generated
// JavaScript, the tests, benchmarks and scripts in Node.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['src/host/web/*.js'],
    languageOptions: { sourceType: 'module', globals: { ...globals.browser, FS: 'readonly' } },
  },
  {
    // Pasted into the program's JavaScript, which gives it these.
    files: ['src/host/web/drive.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        ...globals.browser,
        Module: 'readonly',
        FS: 'writable',
        IDBFS: 'writable',
        HEAPU8: 'readonly',
        addOnPreRun: 'readonly',
        addRunDependency: 'readonly',
        removeRunDependency: 'readonly',
        _quinta_table_in: 'readonly',
        _quinta_table_read: 'readonly',
        _quinta_table_merge: 'readonly',
      },
    },
  },
  {
    files: ['**/*.mjs'],
    languageOptions: { globals: { ...globals.node } },
  },
  {
    // What the tests and benchmarks run inside the page.
    files: ['tests/web/*.mjs', 'bench/web/*.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
