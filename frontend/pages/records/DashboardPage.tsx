import { AppLayout } from "../../shell/layout/AppLayout";

export function DashboardPage() {
  return <AppLayout title="Dashboard" />;
}
