import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../ui/dates/locale";
import "./index.css";
import { installValidationMessages } from "../ui/forms/validationMessages";
import { App } from "./App";
import { noteIndexPageEntry } from "./auth/signInEntry";

// The window opens on "/", whose route forwards to the sign-in form. Going there before the first
// render spares a render and a frame that would show the title bar alone.
if (window.location.pathname === "/") {
  window.history.replaceState(window.history.state, "", `/login${window.location.search}${window.location.hash}`);
}

installValidationMessages();

const root = document.getElementById("root");
if (root) {
  // Rendered in a task of its own, as React does: the index page can still draw its first frame.
  noteIndexPageEntry(root);
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
