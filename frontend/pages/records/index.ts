export { DashboardPage } from "./DashboardPage";
export { UserManagementPage } from "./users/UserManagementPage";
export { ProfilePage } from "./profile/ProfilePage";
