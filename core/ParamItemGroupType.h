#pragma once
// The group of a parameter; both parameter lists (the flat one and the V3
// model) share it, so one list's group can be compared with the other's.
enum TParamItemGroupType {
    pt_NotDefined,
    pt_Normal,
    pt_Info,
    pt_Calibrate,
    pt_Service,
    pt_Test,
    pt_Szimulacios,
    pt_UserCalibrate,
    pt_Hidden,
};
