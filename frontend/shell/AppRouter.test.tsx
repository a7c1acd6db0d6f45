import { act, lazy, Suspense, useLayoutEffect, type ComponentType } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { Route, Routes, useNavigate, useSearchParams } from "react-router";
import { AppRouter } from "./AppRouter";

let releaseOther: () => void = () => {};
const OtherPage = lazy(
  () =>
    new Promise<{ default: ComponentType }>((resolve) => {
      releaseOther = () => resolve({ default: () => <p>halaman lain</p> });
    }),
);

function ListPage() {
  const [params, setParams] = useSearchParams();
  const navigate = useNavigate();
  return (
    <div>
      <p>tab {params.get("type") ?? "semua"}</p>
      <button onClick={() => setParams({ type: "masuk" }, { replace: true })}>Masuk</button>
      <button onClick={() => navigate("/other")}>Lain</button>
      <button onClick={() => navigate("/ready")}>Siap</button>
    </div>
  );
}

/** Moves on in its first commit, before the router's own layout effect has run. */
function MovesAtOnce() {
  const navigate = useNavigate();
  useLayoutEffect(() => void navigate("/ready", { replace: true }), [navigate]);
  return null;
}

function tree(loaded?: (pathname: string) => boolean) {
  return (
    <AppRouter loaded={loaded}>
      <Suspense fallback={<p>memuat</p>}>
        <Routes>
          <Route path="/kas" element={<ListPage />} />
          <Route path="/other" element={<OtherPage />} />
          <Route path="/ready" element={<p>halaman siap</p>} />
          <Route path="/go" element={<MovesAtOnce />} />
        </Routes>
      </Suspense>
    </AppRouter>
  );
}

const actEnvironment = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
let host: HTMLDivElement;

beforeEach(() => {
  window.history.replaceState(null, "", "/kas");
  host = document.createElement("div");
  document.body.append(host);
});

afterEach(() => {
  host.remove();
  actEnvironment.IS_REACT_ACT_ENVIRONMENT = true;
});

function press(name: string) {
  const button = [...host.querySelectorAll("button")].find((b) => b.textContent === name);
  button?.dispatchEvent(new MouseEvent("click", { bubbles: true }));
}

describe("AppRouter", () => {
  it.each([
    { name: "a change of the query alone", button: "Masuk", shown: "tab masuk", address: "/kas?type=masuk" },
    { name: "a move to a page whose code is in", button: "Siap", shown: "halaman siap", address: "/ready" },
  ])("shows $name within the press, without waiting for the scheduler", async ({ button, shown, address }) => {
    const root = createRoot(host);
    await act(async () => root.render(tree((pathname) => pathname === "/ready")));
    // Outside act the scheduler's tasks do not run before the microtask below: only an update
    // rendered at once can be on screen by then.
    actEnvironment.IS_REACT_ACT_ENVIRONMENT = false;
    press(button);
    await Promise.resolve();
    expect(host.textContent).toContain(shown);
    expect(window.location.pathname + window.location.search).toBe(address);
    actEnvironment.IS_REACT_ACT_ENVIRONMENT = true;
    await act(async () => root.unmount());
  });

  it("keeps the page shown while the next page's chunk loads, with no loader in between", async () => {
    const root = createRoot(host);
    await act(async () => root.render(tree()));
    await act(async () => press("Lain"));
    expect(window.location.pathname).toBe("/other");
    expect(host.textContent).toContain("tab semua");
    expect(host.textContent).not.toContain("memuat");
    await act(async () => releaseOther());
    expect(host.textContent).toContain("halaman lain");
    await act(async () => root.unmount());
  });

  it("takes up a move made in the first commit, before it listened to the history", async () => {
    window.history.replaceState(null, "", "/go");
    const root = createRoot(host);
    await act(async () => root.render(tree()));
    expect(window.location.pathname).toBe("/ready");
    expect(host.textContent).toContain("halaman siap");
    await act(async () => root.unmount());
  });
});
