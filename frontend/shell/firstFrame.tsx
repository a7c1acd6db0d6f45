// The index page's first frame: the sign-in screen as React first draws it at "/login", below the
// title bar (which is not there yet), written into index.html's root at build time
// (`firstFrame` in vite.config.ts). It shows while the scripts are read, the panel already
// entering (auth/signInEntry.ts); React's first render replaces it. Not part of the bundle.
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { renderToStaticMarkup } from "react-dom/server";
import { MemoryRouter } from "react-router";
import { AuthProvider } from "../lib/auth/AuthContext";
import { LoginPage } from "./auth/LoginPage";
import { SIGN_IN_ENTRY_ANIMATION } from "./auth/signInEntry";
import { pageAreaClass } from "./pageArea";

const PANEL = `<div class="${SIGN_IN_ENTRY_ANIMATION} `;

/**
 * The markup of the first frame. Its panel is `inert`: it takes no input until React's own
 * replaces it. The markup carries no inline style, though the page's policy would allow one
 * (style-src has 'unsafe-inline'): its look comes from the style sheet, so the backdrop React draws
 * over it reuses the sheet's loaded picture instead of asking for it anew.
 */
export function firstFrameMarkup(): string {
  const markup = renderToStaticMarkup(
    <QueryClientProvider client={new QueryClient()}>
      <AuthProvider>
        <MemoryRouter initialEntries={["/login"]}>
          <div className={pageAreaClass}>
            <LoginPage />
          </div>
        </MemoryRouter>
      </AuthProvider>
    </QueryClientProvider>,
  );
  if (markup.split(PANEL).length !== 2) throw new Error("first frame: the sign-in panel is not drawn once");
  if (/\sstyle=/.test(markup)) throw new Error("first frame: an inline style, where the style sheet should set the look");
  return markup.replace(PANEL, `<div inert="" class="${SIGN_IN_ENTRY_ANIMATION} `);
}
