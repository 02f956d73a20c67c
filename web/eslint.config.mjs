// Hook rules only, over the TypeScript sources; no type-aware rules, so a
// run needs no program and stays quick.
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

export default [
  { ignores: ["node_modules/", ".next/", "out/", "next-env.d.ts"] },
  {
    files: ["**/*.{ts,tsx,mjs}"],
    languageOptions: { parser: tseslint.parser },
    plugins: { "react-hooks": reactHooks },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      ...reactHooks.configs.flat.recommended.rules,
      "react-hooks/exhaustive-deps": "error",
      // Off: these flag patterns that are sound here. Effects that reset state
      // when a dialog opens or the address changes; the "latest value" ref
      // written during render and read only in callbacks; icon components
      // looked up from a fixed table.
      "react-hooks/set-state-in-effect": "off",
      "react-hooks/refs": "off",
      "react-hooks/static-components": "off",
    },
  },
];
