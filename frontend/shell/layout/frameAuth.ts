import type { User } from "../../lib/auth/types";

/** What the frame shows of the user; every field has a fallback for a frame rendered without one. */
export interface FrameAuth {
  user: { id: string | number; name: string; email: string; role: string };
}

export function frameAuth(user: Partial<User> | null | undefined): FrameAuth {
  return {
    user: {
      id: user?.id ?? 0,
      name: user?.name ?? "Memuat...",
      email: user?.email ?? "",
      role: user?.role ?? "super_admin",
    },
  };
}
