import { Link, type LinkProps } from "react-router";
import { mayOpen, type GuardedPath } from "../lib/access";
import { useAuth } from "../lib/auth/AuthContext";

/**
 * A link into a guarded page, drawn only for a user whose role may open that page: a link the guard
 * would answer with a silent return to the dashboard is better not offered at all.
 */
export function GuardedLink({ to, ...rest }: Omit<LinkProps, "to"> & { to: GuardedPath }) {
  const { user } = useAuth();
  if (!mayOpen(to, user?.role)) return null;
  return <Link to={to} {...rest} />;
}
