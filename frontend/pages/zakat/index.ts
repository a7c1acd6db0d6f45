// The zakat feature: what the router needs, nothing more.
export { MuzakkiPage } from "./MuzakkiPage";
export { MustahiqPage } from "./MustahiqPage";
export { ZakatReceiptsPage } from "./ZakatReceiptsPage";
export { ZakatDistributionsPage } from "./ZakatDistributionsPage";
