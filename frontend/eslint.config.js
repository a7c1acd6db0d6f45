// The front end's lint: typescript-eslint, the rules of hooks, and the import zones that keep the
// layers one-way: lib (services) <- ui (the kit) <- pages/<feature> <- shell (the app).
import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import importX from "eslint-plugin-import-x";
import { createTypeScriptImportResolver } from "eslint-import-resolver-typescript";
import globals from "globals";
import { readdirSync } from "node:fs";

const folders = (path) =>
  readdirSync(new URL(path, import.meta.url), { withFileTypes: true })
    .filter((entry) => entry.isDirectory())
    .map((entry) => entry.name);

// One feature per folder of pages/, named for its domain.
const features = folders("./pages");
// The zakat pages: a folder per record kind beside what they share, which imports no kind.
const zakatKinds = folders("./pages/zakat").filter((name) => name !== "shared");

export default tseslint.config(
  { ignores: ["dist/**", "node_modules/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: { globals: { ...globals.browser } },
    plugins: { "react-hooks": reactHooks, "import-x": importX },
    settings: { "import-x/resolver-next": [createTypeScriptImportResolver({ project: "./tsconfig.json" })] },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
      "import-x/no-cycle": "error",
      "import-x/no-restricted-paths": [
        "error",
        {
          zones: [
            { target: "./lib", from: ["./ui", "./pages", "./shell"], message: "lib holds the services below everything else." },
            { target: "./ui", from: ["./pages", "./shell"], message: "The kit knows no feature and no shell." },
            { target: "./pages", from: "./shell", message: "A feature does not import the shell; the route table wraps it." },
            ...features.map((feature) => ({
              target: `./pages/${feature}`,
              from: "./pages",
              except: [`./${feature}`],
              message: "A feature never imports another feature.",
            })),
            ...zakatKinds.map((kind) => ({
              target: `./pages/zakat/${kind}`,
              from: "./pages/zakat",
              except: [`./${kind}`, "./shared"],
              message: "A zakat page imports its own kind and what the zakat pages share, no other kind.",
            })),
            {
              target: "./pages/zakat/shared",
              from: "./pages/zakat",
              except: ["./shared"],
              message: "What the zakat pages share knows no kind.",
            },
          ],
        },
      ],
    },
  },
  {
    // The shell is in the first chunk; the kit's index (or the forms' index) would pull the whole
    // kit (or every control) in with it.
    files: ["shell/**/*.{ts,tsx}"],
    ignores: ["**/*.test.{ts,tsx}"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          paths: [
            ...["../ui", "../../ui", "../../../ui"].map((name) => ({
              name,
              message: "Import the kit's own module (ui/toast, ui/forms/TextInput, ...): the sign-in screens must not load the whole kit.",
            })),
            ...["../ui/forms", "../../ui/forms", "../../../ui/forms"].map((name) => ({
              name,
              message:
                "Import the control's own module (ui/forms/TextInput, ...): the forms' index brings the list boxes and dialogs along.",
            })),
          ],
        },
      ],
    },
  },
  {
    files: ["vite.config.ts", "eslint.config.js"],
    languageOptions: { globals: { ...globals.node } },
  },
);
