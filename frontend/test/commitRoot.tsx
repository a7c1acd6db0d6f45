// A root of its own for tests that read what a commit did by the time flushSync returns: outside
// act, which would hold the page's effects and the router's moves back until it ends.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";

export function withCommitRoot(body: (root: Root, host: HTMLElement) => void): void {
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  const environment = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
  environment.IS_REACT_ACT_ENVIRONMENT = false;
  try {
    body(root, host);
  } finally {
    environment.IS_REACT_ACT_ENVIRONMENT = true;
    act(() => root.unmount());
    host.remove();
  }
}
