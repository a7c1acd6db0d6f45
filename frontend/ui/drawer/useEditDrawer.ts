import { useCallback, useState } from "react";

/**
 * Whether a page's drawer is open and which record it edits: null for a new one. The record stays
 * while the drawer closes, so its form does not change under the closing animation.
 */
export function useEditDrawer<T = never>() {
  const [isOpen, setOpen] = useState(false);
  const [editing, setEditing] = useState<T | null>(null);
  const openNew = useCallback(() => {
    setEditing(null);
    setOpen(true);
  }, []);
  const openEdit = useCallback((record: T) => {
    setEditing(record);
    setOpen(true);
  }, []);
  const close = useCallback(() => setOpen(false), []);
  return { isOpen, editing, openNew, openEdit, close };
}

export type EditDrawer<T> = ReturnType<typeof useEditDrawer<T>>;
