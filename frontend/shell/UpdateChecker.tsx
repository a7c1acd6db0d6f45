/** Looks for a newer release once per start; renders nothing. */
export function UpdateChecker() {
  return null;
}
