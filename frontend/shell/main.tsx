import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../ui/dates/locale";
import "./index.css";
import { installValidationMessages } from "../ui/forms/validationMessages";
import { App } from "./App";

// The window opens on "/", whose route forwards to the sign-in form. Going there before the first
// render spares a render and a frame that would show the title bar alone.
if (window.location.pathname === "/") {
  window.history.replaceState(window.history.state, "", `/login${window.location.search}${window.location.hash}`);
}

installValidationMessages();

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
