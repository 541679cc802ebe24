#pragma once
// The model rows with their simulated devices, for the tests that walk the
// rows instead of naming models: a new row is tested without a line of its own.
#include "devices/DevZorModelNode.h"
#include "devices/DeviceModels.h"
#include "sim/SimTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace modelrows {

struct TSimulatedRow {
    const TZorDeviceModel* Row;
    sim::DeviceKind Kind;
    const sim::SimModel* Sim;
};

// Each model row with the simulated device of its type code (the models test
// checks that every row has one).
inline std::vector<TSimulatedRow> SimulatedRows()
{
    std::vector<TSimulatedRow> rows;
    for (const TZorDeviceModel& m : ZorDeviceModels())
        for (size_t k = 0; k < std::size(sim::kSimModels); ++k)
            if (sim::kSimModels[k].family != sim::SimFamily::Hart && sim::kSimModels[k].typeCode == m.DevTypeID)
                rows.push_back({ &m, sim::DeviceKind(k), &sim::kSimModels[k] });
    return rows;
}

// A test's name for the row.
inline std::string RowName(const TSimulatedRow& r)
{
    return r.Row->Name;
}

// The Tessamount node of a row's family whose device gave this type code and
// these factory tables, as after its detection.
inline std::unique_ptr<TDev_HartZorModelNode> AnsweredNode(const TZorDeviceModel& row, int typeCode,
                                                           uint16_t featureSubCode)
{
    std::unique_ptr<TDev_HartZorModelNode> node = row.CreateNode(nullptr, 0, 1, true);
    if (!node->Setup())
        return nullptr;
    THART_ZorModelEngine* engine = node->ZorEngine();
    engine->DeviceIdentData()->SetTypeID(uint16_t(typeCode));
    engine->FactoryIDTables()->SetFWFeatureSubCode(featureSubCode);
    engine->FactoryIDTables()->SetBasicRead(true);
    engine->FactoryIDTables()->SetValid(true);
    engine->UpdateDevIdentFromFactoryIDTables();
    return node;
}

} // namespace modelrows
