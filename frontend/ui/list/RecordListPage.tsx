import type { ReactNode } from "react";
import { useEditDrawer } from "../drawer/useEditDrawer";
import { DeleteConfirm, useDeleteConfirm } from "./DeleteConfirm";
import { ListPageFrame, type ListPageFrameProps } from "./ListPageFrame";
import { PagedTable, type PagedTableProps } from "./PagedTable";

/**
 * What a page of records holds beside its filters: its drawer (open, and the record it edits) and
 * the removal waiting for confirmation, run through `remove`. The page's columns take their row
 * buttons from it (`drawer.openEdit`, `deletion.ask`), its bar the new entry (`drawer.openNew`).
 */
export function useRecordListPage<T>(remove: (id: string) => Promise<unknown>) {
  const drawer = useEditDrawer<T>();
  const deletion = useDeleteConfirm(remove);
  return { drawer, deletion };
}

export type RecordListState<T> = ReturnType<typeof useRecordListPage<T>>;

/** What the page's form drawer is given. */
export interface RecordDrawerState<T> {
  isOpen: boolean;
  onClose: () => void;
  /** The edited record; null for a new one. */
  record: T | null;
}

export interface RecordListPageProps<T> extends Omit<ListPageFrameProps, "children" | "overlays">, Omit<PagedTableProps<T>, "className"> {
  state: RecordListState<T>;
  /** The page's form drawer. */
  form: (drawer: RecordDrawerState<T>) => ReactNode;
  /** The delete confirmation's title and question. */
  confirm: { title: string; body: ReactNode };
  /** Neither the drawer nor the confirmation is in the page (a user who may only read). */
  readOnly?: boolean;
  /** The table's class; it fills the area by default. */
  tableClassName?: string;
}

/**
 * A page of records: the list page's frame (header, filter bar) around the table and its pager,
 * with the page's form drawer and the delete confirmation. The page gives its columns, its bar
 * and its texts.
 */
export function RecordListPage<T>({
  state,
  form,
  confirm,
  readOnly = false,
  title,
  description,
  headerRight,
  filterBar,
  summary,
  tableClassName,
  tableFixed = true,
  ...table
}: RecordListPageProps<T>) {
  const { drawer, deletion } = state;
  return (
    <ListPageFrame
      title={title}
      description={description}
      headerRight={headerRight}
      filterBar={filterBar}
      summary={summary}
      overlays={
        readOnly ? null : (
          <>
            {form({ isOpen: drawer.isOpen, onClose: drawer.close, record: drawer.editing })}
            <DeleteConfirm state={deletion} title={confirm.title} body={confirm.body} />
          </>
        )
      }
    >
      <PagedTable {...table} tableFixed={tableFixed} className={tableClassName} />
    </ListPageFrame>
  );
}
