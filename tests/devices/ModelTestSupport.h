#pragma once
// Support of the model-engine tests: the command-180 data bytes and a fixture
// holding one addressed engine.
#include "hart/ZorTestSupport.h"

namespace zortest {

// P84, P85 (16-bit), P86, P87 (float), P88 (16-bit), big-endian.
inline Bytes Sim180Data(uint16_t p84, uint16_t p85, float p86, float p87, uint16_t p88)
{
    Bytes b;
    PutU16(b, p84);
    PutU16(b, p85);
    harttest::PutFloat(b, p86);
    harttest::PutFloat(b, p87);
    PutU16(b, p88);
    return b;
}

template <class TEngine>
class ModelEngineTest : public ::testing::Test {
protected:
    void SetUp() override { Address(engine); }
    TEngine engine;
};

} // namespace zortest
