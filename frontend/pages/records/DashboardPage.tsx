/** The landing page of every signed-in user; for now only its frame. */
export function DashboardPage() {
  return null;
}
