import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { Dialog, FocusTrap, FocusTrapFeatures } from "@headlessui/react";

/**
 * The life of an animated dialog, kept by the clock alone: it is in the page from the opening
 * until its exit time has passed since the close was asked for. It enters by a CSS animation that
 * starts with its first frame and leaves by another, and a timer takes it out: neither waits for
 * animation frames or for a transition's end, which a busy or slowly drawing page hands out late
 * (the dialog would stand invisible, or stay in the way, for a second or more). `closedAt` is the
 * moment of that close (the render that first saw it), null while the dialog is open.
 */
export function useDialogPresence(isOpen: boolean, exitMs: number) {
  const [mounted, setMounted] = useState(isOpen);
  const [closedAt, setClosedAt] = useState<number | null>(null);
  if (isOpen && !mounted) setMounted(true);
  if (isOpen && closedAt !== null) setClosedAt(null);
  if (!isOpen && mounted && closedAt === null) setClosedAt(performance.now());
  useEffect(() => {
    if (isOpen || !mounted || closedAt === null) return;
    // From the close, not from this effect: a page drawing a frame first runs it tens of
    // milliseconds later, and that would come on top of the exit.
    const timer = setTimeout(() => setMounted(false), Math.max(0, closedAt + exitMs - performance.now()));
    return () => clearTimeout(timer);
  }, [isOpen, mounted, exitMs, closedAt]);
  const leaving = mounted && !isOpen;
  return { mounted: mounted || isOpen, leaving, closedAt: leaving ? closedAt : null };
}

const ENTRIES = /-in$/;
const EXITS = /-out$/;

function startAt(root: Element, time: number, names: RegExp): void {
  if (typeof root.getAnimations !== "function") return;
  for (const animation of root.getAnimations({ subtree: true })) {
    const name = (animation as CSSAnimation).animationName;
    if (name && names.test(name) && animation.startTime === null) animation.startTime = time;
  }
}

/** Gives the entry animations (`dialog-*-in`, `drawer-slide-in`) under `root` that have not begun yet the start `time`. */
export function startEntriesAt(root: Element, time: number): void {
  startAt(root, time, ENTRIES);
}

/** The same for the exit animations (`dialog-*-out`, `drawer-slide-out`): they end as the timer takes the dialog out. */
export function startExitsAt(root: Element, time: number): void {
  startAt(root, time, EXITS);
}

const TRAP = FocusTrapFeatures.InitialFocus | FocusTrapFeatures.TabLock | FocusTrapFeatures.RestoreFocus | FocusTrapFeatures.AutoFocus;

// The open dialogs, the topmost last.
const OPEN: HTMLElement[] = [];
const TABBABLE = ["a[href]", "button", "input", "select", "textarea", "[tabindex]"]
  .map((s) => `${s}:not([disabled]):not([tabindex='-1']):not([data-headlessui-focus-guard])`)
  .join(",");

export interface ModalLayerProps {
  /** The exit has begun: close requests, the focus trap and the hidden page are over. */
  leaving: boolean;
  /** When the close was asked for (`useDialogPresence`): the exit animations are timed from then. */
  closedAt: number | null;
  onClose: () => void;
  className?: string;
  id?: string;
  "aria-label"?: string;
  "data-testid"?: string;
  children: ReactNode;
}

/**
 * A modal Headless UI dialog (Escape and a press outside the panel ask to close, the title names
 * it) whose page stays as it is underneath: the focus is kept inside by a focus trap and goes back
 * to the opener afterwards, and the rest of the page is hidden from assistive technology with
 * aria-hidden, while the dialog's overlay takes the pointer. The dialog's own way of doing this
 * (the page made inert, the document's scrolling locked) restyles and lays out the whole page,
 * once on the way in and once on the way out, which costs a slowly drawing window up to half a
 * second each time.
 */
export function ModalLayer({ leaving, closedAt, onClose, className, children, ...rest }: ModalLayerProps) {
  // The dialog is drawn into a portal that comes a render later, so its node is state.
  const [root, setRoot] = useState<HTMLElement | null>(null);
  // The layer is put in the page when the dialog is asked open.
  const [openedAt] = useState(() => performance.now());
  // Its entry is timed from then, not from the first frame the page draws of it: a slowly drawing
  // page hands that frame out tens of milliseconds later, and the entry's time would come on top.
  useLayoutEffect(() => {
    if (root) startEntriesAt(root, openedAt);
  }, [root, openedAt]);
  // And its exit from the close (set exactly while it leaves), so that it has run its course when
  // the timer takes it out.
  useLayoutEffect(() => {
    if (root && closedAt !== null) startExitsAt(root, closedAt);
  }, [root, closedAt]);
  // With no field asking for the focus (data-autofocus), it goes to the dialog itself, as a
  // Headless UI dialog of its own does: never left on the page behind.
  const fallback = useRef<HTMLElement | null>(null);
  const setDialog = useCallback((node: HTMLElement | null) => {
    fallback.current = node;
    setRoot(node);
  }, []);
  // The trap hands the focus back to the opener when it ends only if nothing holds it then; a
  // button inside the leaving dialog (its "Batal") still does, so it lets go first, before the
  // trap's own effect looks.
  useLayoutEffect(() => {
    const active = document.activeElement;
    if (leaving && active instanceof HTMLElement && root?.contains(active)) active.blur();
  }, [leaving, root]);
  useEffect(() => {
    const layer = root?.closest("body > *");
    if (leaving || !layer) return;
    const hidden = [...document.body.children].filter((e) => e !== layer && !e.hasAttribute("aria-hidden"));
    for (const e of hidden) e.setAttribute("aria-hidden", "true");
    return () => {
      for (const e of hidden) e.removeAttribute("aria-hidden");
    };
  }, [leaving, root]);
  // The window's title bar stands above a dialog's overlay and takes presses while it is open; a
  // press there is no press beside the panel, so it does not close the dialog (a drawer's typed
  // form would be lost to the title bar's own close question). A key press forgets it. And Tab,
  // pressed while the focus is on the title bar or nowhere, goes into the topmost dialog, not on
  // into the page behind.
  const pressedAbove = useRef(false);
  useEffect(() => {
    const layer = root?.closest("body > *");
    if (leaving || !root || !layer) return;
    OPEN.push(root);
    const press = (e: Event) => {
      pressedAbove.current = e.type === "pointerdown" && e.target instanceof Node && !layer.contains(e.target);
      if (!(e instanceof KeyboardEvent) || e.key !== "Tab" || OPEN.at(-1) !== root || layer.contains(document.activeElement)) return;
      e.preventDefault();
      const stops = [...root.querySelectorAll<HTMLElement>(TABBABLE)].filter(
        (el) => !el.closest("[inert]") && el.getClientRects().length > 0,
      );
      ((e.shiftKey ? stops.at(-1) : stops[0]) ?? root).focus();
    };
    document.addEventListener("pointerdown", press, true);
    document.addEventListener("keydown", press, true);
    return () => {
      OPEN.splice(OPEN.indexOf(root), 1);
      document.removeEventListener("pointerdown", press, true);
      document.removeEventListener("keydown", press, true);
    };
  }, [leaving, root]);
  const close = () => {
    const above = pressedAbove.current;
    pressedAbove.current = false;
    if (!above) onClose();
  };
  return (
    <Dialog
      ref={setDialog}
      static
      open={!leaving}
      onClose={close}
      __demoMode
      aria-modal={leaving ? undefined : true}
      className={className}
      {...rest}
    >
      <FocusTrap features={leaving ? FocusTrapFeatures.None : TRAP} initialFocusFallback={fallback}>
        {children}
      </FocusTrap>
    </Dialog>
  );
}
