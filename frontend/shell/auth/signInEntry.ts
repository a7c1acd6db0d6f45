// The sign-in panel's entry: it slides in from 100 px to the right as it fades in, on a spring of
// damping 25 and stiffness 120. CSS runs it (the class "sign-in-entry" of shell/index.css, the
// spring sampled as an easing), so the index page draws the panel entering in its very first frame,
// before any script is in, and no frame of it waits for the main thread. When React then draws
// the page, its own panel takes the entry over at the point the index page's had reached.

/** The spring the entry follows; index.css holds it as an easing (kept equal by its test). */
export const SIGN_IN_SPRING = { type: "spring", damping: 25, stiffness: 120 } as const;
/** Where the panel starts: 100 px to the right, transparent. */
export const SIGN_IN_FROM = { x: 100, opacity: 0 } as const;

export const SIGN_IN_ENTRY_ANIMATION = "sign-in-entry";

// The start the next sign-in panel takes over: the index page's entry, or one handed over.
let notedStart: CSSNumberish | null = null;
let noting = false;

function entryOf(element: Element | null | undefined): Animation | undefined {
  if (!element || typeof element.getAnimations !== "function") return undefined;
  return element.getAnimations().find((a) => (a as CSSAnimation).animationName === SIGN_IN_ENTRY_ANIMATION);
}

/**
 * Notes when the index page's panel began its entry; called before React replaces that page. An
 * entry not yet begun (no frame drawn yet) is noted when it begins, if that is before React's
 * first render; replaced before, it never showed.
 */
export function noteIndexPageEntry(root: ParentNode = document): void {
  const entry = entryOf(root.querySelector(`.${SIGN_IN_ENTRY_ANIMATION}`));
  noting = true;
  notedStart = entry?.startTime ?? null;
  if (entry && notedStart === null) {
    entry.ready.then(
      (begun) => {
        if (noting) notedStart = begun.startTime;
      },
      () => {},
    );
  }
}

/**
 * Drops the noted start: once the first render is in the page, or a sign-in that handed its entry
 * over has settled. A sign-in page drawn after that enters from its start.
 */
export function forgetIndexPageEntry(): void {
  noting = false;
  notedStart = null;
}

/**
 * Hands the entry of the page being left (its `panel`; without one, an entry long over) to the
 * sign-in page that replaces it within the same sign-in. Until the sign-in has set the user, the
 * dashboard's guard sends the window back to the sign-in form, which then goes on where this
 * page's entry was (at rest, once it has run) instead of sliding in once more. `forgetIndexPageEntry`
 * drops it once the sign-in has settled.
 */
export function handOverSignInEntry(panel?: Element | null): void {
  noting = false;
  notedStart = entryOf(panel)?.startTime ?? 0;
}

/**
 * Puts `panel`'s entry where the index page's (or a handed-over one) had reached, once. Without a
 * noted start (the index page's panel was never drawn, or this is not the first render) it runs
 * from its start.
 */
export function continueSignInEntry(panel: Element | null): void {
  const start = notedStart;
  forgetIndexPageEntry();
  const entry = entryOf(panel);
  if (entry && start !== null) entry.startTime = start;
}
