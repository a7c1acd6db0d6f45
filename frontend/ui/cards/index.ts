export { StatCard, statFigureColours, type StatCardProps, type StatTone } from "./StatCard";
