export { useUrlFilters, nextQuery, type FilterValue } from "./useUrlFilters";
export { useDebouncedSearch } from "./useDebouncedSearch";
export { PageHeader, type PageHeaderProps } from "./PageHeader";
export { FilterBar, type FilterBarProps } from "./FilterBar";
export { DataTable, type DataTableColumn, type DataTableProps } from "./DataTable";
export { Pagination, pageWindow, type PaginationProps } from "./Pagination";
export {
  EmptyState,
  ErrorState,
  Skeleton,
  Card,
  CardHeader,
  WidgetEmptyState,
  type EmptyStateProps,
  type ErrorStateProps,
  type CardHeaderProps,
  type WidgetEmptyStateProps,
} from "./States";
