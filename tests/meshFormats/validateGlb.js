// Runs the Khronos glTF validator over GLB files and prints one JSON line
// per file: its counts of errors, warnings, infos and hints, and the
// messages. Usage: node validateGlb.js VALIDATOR_FOLDER FILE...
'use strict';
const fs = require('fs');
const path = require('path');

const validator = require(path.join(process.argv[2], 'node_modules', 'gltf-validator'));

async function main() {
    for (const file of process.argv.slice(3)) {
        const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)),
                                                     {maxIssues: 50});
        const issues = report.issues;
        console.log(JSON.stringify({
            file,
            errors: issues.numErrors,
            warnings: issues.numWarnings,
            infos: issues.numInfos,
            hints: issues.numHints,
            messages: issues.messages.map(m => `${m.code} ${m.pointer || ''}: ${m.message}`),
        }));
    }
}

main().catch(error => {
    console.error(String(error));
    process.exit(1);
});
