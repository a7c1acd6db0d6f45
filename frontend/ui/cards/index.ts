export { StatCard, statFigureColours, type StatCardProps, type StatTone } from "./StatCard";
export { KasStatCards, type KasStatCardsProps } from "./KasStatCards";
