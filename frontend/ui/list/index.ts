export { useUrlFilters, useListFilters, nextQuery, exactQuery, type FilterValue, type ListFilterOptions } from "./useUrlFilters";
export { useDebouncedSearch } from "./useDebouncedSearch";
export { PageHeader, type PageHeaderProps } from "./PageHeader";
export { ListPageFrame, HeaderDates, type ListPageFrameProps } from "./ListPageFrame";
export { FilterBar, type FilterBarProps } from "./FilterBar";
export { BarButton, BarDivider, type BarButtonProps } from "./BarButton";
export { DataTable, CellText, type DataTableColumn, type DataTableProps } from "./DataTable";
export { RowAction, RowActions, actionsColumn, editDeleteColumn, type RowActionProps } from "./RowActions";
export { Pagination, pageWindow, type PaginationProps } from "./Pagination";
export { PagedTable, type PagedTableProps } from "./PagedTable";
export { EMPTY_META, type PageMeta } from "./pageMeta";
export { useDeleteConfirm, DeleteConfirm, type ConfirmState, type DeleteConfirmProps } from "./DeleteConfirm";
export {
  EmptyState,
  ErrorState,
  Skeleton,
  Card,
  CardHeader,
  WidgetEmptyState,
  LoadingPanel,
  EmptyRow,
  type EmptyStateProps,
  type ErrorStateProps,
  type CardHeaderProps,
  type WidgetEmptyStateProps,
  type EmptyRowProps,
} from "./States";
export {
  RecordListPage,
  useRecordListPage,
  type RecordDrawerState,
  type RecordListPageProps,
  type RecordListState,
} from "./RecordListPage";
