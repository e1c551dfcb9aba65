#include <benchmark/benchmark.h>

#include "ScriptBuilder.h"
#include "Variables.h"

using namespace tolvane;

namespace {

ScriptInputs TypicalInputs() {
    ScriptInputs in;
    in.definitionName = QStringLiteral("I_New_Sword");
    in.weaponName = QStringLiteral("Moss Sword");
    in.color = QStringLiteral("025");
    in.damageMin = QStringLiteral("5");
    in.damageMax = QStringLiteral("10");
    in.requiredStrength = QStringLiteral("40");
    in.weight = QStringLiteral("6");
    in.hitPoints = QStringLiteral("120");
    in.resourceAmount = QStringLiteral("12");
    in.resourceDefinitionName = QStringLiteral("I_Ingot_Iron");
    in.blacksmithing = QStringLiteral("55.5");
    in.graphicRow = 2;
    return in;
}

void GenerateWith(benchmark::State& state, CraftingChoice crafting) {
    Variables vars;
    ChooseWeaponClass(vars, WeaponClassChoice::Sword);
    ChooseHands(vars, HandsChoice::One);
    ChooseCrafting(vars, crafting);
    const ScriptInputs in = TypicalInputs();
    for (auto _ : state) {
        GenerateResult result = GenerateScript(vars, in);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(vars.strOutput.constData());
    }
    state.counters["chars"] = static_cast<double>(vars.strOutput.size());
}

void BM_GenerateScript_NotCraftable(benchmark::State& state) {
    GenerateWith(state, CraftingChoice::No);
}
void BM_GenerateScript_Craftable(benchmark::State& state) {
    GenerateWith(state, CraftingChoice::Yes);
}

BENCHMARK(BM_GenerateScript_NotCraftable);
BENCHMARK(BM_GenerateScript_Craftable);

} // namespace

BENCHMARK_MAIN();
