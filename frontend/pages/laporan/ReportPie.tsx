// The income/expense pie of the report page, a module of its own so that the chart library is
// loaded only when a pie is drawn.
import { Cell, Legend, Pie, PieChart, ResponsiveContainer, Tooltip } from "recharts";
import { reportMoney, type PieSlice } from "./report";

function SliceTip({ active, payload }: { active?: boolean; payload?: readonly { name?: unknown; value?: unknown }[] }) {
  if (!active || !payload?.length) return null;
  const slice = payload[0];
  return (
    <div className="rounded-xl bg-slate-900 px-3 py-2 text-xs font-bold text-white shadow-lg">
      {String(slice.name)}: {reportMoney(slice.value)}
    </div>
  );
}

export default function ReportPie({ slices }: { slices: PieSlice[] }) {
  return (
    <div className="h-64" data-testid="report-pie">
      <ResponsiveContainer width="100%" height="100%" minWidth={0} minHeight={0}>
        <PieChart>
          <Pie data={slices} cx="50%" cy="50%" innerRadius={60} outerRadius={90} paddingAngle={5} dataKey="value" stroke="none">
            {slices.map((s) => (
              <Cell key={s.name} fill={s.color} />
            ))}
          </Pie>
          <Tooltip content={<SliceTip />} />
          <Legend verticalAlign="bottom" height={36} iconType="circle" formatter={(value: string) => value.toUpperCase()} />
        </PieChart>
      </ResponsiveContainer>
    </div>
  );
}
