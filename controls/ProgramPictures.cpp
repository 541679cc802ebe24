#include "controls/ProgramPictures.h"

#include "controls/PHControlBinding.h"
#include "core/HARTDeviceCodes.h"

namespace {

constexpr TProgramPicture kPictures[] = {
    // main form
    { "exit", ppg_Icon, 24, 24 },
    { "about", ppg_Icon, 24, 24 },
    { "network_add", ppg_Icon, 24, 24 },
    { "network_delete", ppg_Icon, 24, 24 },
    { "network_delete_all", ppg_Icon, 24, 24 },
    { "detect_all_nodes", ppg_Icon, 24, 24 },
    { "project_window", ppg_Icon, 24, 24 },
    { "log_window", ppg_Icon, 24, 24 },
    // node window
    { "detect", ppg_Icon, 24, 24 },
    { "detect_all", ppg_Icon, 24, 24 },
    { "stop_detect", ppg_Icon, 24, 24 },
    { "polling", ppg_Icon, 24, 24 },
    { "node_settings", ppg_Icon, 24, 24 },
    { "connect", ppg_Icon, 24, 24 },
    { "disconnect", ppg_Icon, 24, 24 },
    { "device_settings", ppg_Icon, 24, 24 },
    { "load_settings", ppg_Icon, 24, 24 },
    { "save_settings", ppg_Icon, 24, 24 },
    { "calibration", ppg_Icon, 24, 24 },
    { "clear_counters", ppg_Icon, 24, 24 },
    { "clear_all_counters", ppg_Icon, 24, 24 },
    { "echo_diagram", ppg_Icon, 24, 24 },
    { "echo_diagram_close", ppg_Icon, 24, 24 },
    { "meas_window_all_on", ppg_Icon, 24, 24 },
    { "meas_window_all_close", ppg_Icon, 24, 24 },
    { "select_invert", ppg_Icon, 24, 24 },
    { "trend_on", ppg_Icon, 24, 24 },
    { "trend_close", ppg_Icon, 24, 24 },
    { "trend_all_on", ppg_Icon, 24, 24 },
    { "trend_all_close", ppg_Icon, 24, 24 },
    { "device_status", ppg_Icon, 24, 24 },
    // network list tree: root, network, device
    { "tree_root", ppg_Icon, 24, 24 },
    { "tree_network", ppg_Icon, 24, 24 },
    { "tree_device", ppg_Icon, 24, 24 },
    // bound controls
    { "state_empty", ppg_StateImage, 18, 18 },
    { "state_valid", ppg_StateImage, 18, 18 },
    { "state_not_valid", ppg_StateImage, 18, 18 },
    { "state_changed", ppg_StateImage, 18, 18 },
    { "state_insecure", ppg_StateImage, 18, 18 },
    // table list views
    { "list_downloaded", ppg_ListMark, 16, 16 },
    { "list_ok", ppg_ListMark, 16, 16 },
    { "list_wrong", ppg_ListMark, 16, 16 },
    { "list_changed", ppg_ListMark, 16, 16 },
    { "list_not_initialized", ppg_ListMark, 16, 16 },
    // parameter list
    { "param_applied", ppg_ParameterMark, 16, 16 },
    { "param_ok", ppg_ParameterMark, 16, 16 },
    { "param_not_in_device", ppg_ParameterMark, 16, 16 },
    { "param_refused", ppg_ParameterMark, 16, 16 },
    { "param_read_only", ppg_ParameterMark, 16, 16 },
    { "param_saved", ppg_ParameterMark, 16, 16 },
    // info boxes
    { "device_zor_generic", ppg_DevicePicture, 120, 160 },
    { "device_p350", ppg_DevicePicture, 120, 160 },
    { "device_pl350", ppg_DevicePicture, 120, 160 },
    { "device_pq450", ppg_DevicePicture, 120, 160 },
    { "device_kr610", ppg_DevicePicture, 120, 160 },
    { "device_tessamount_y45", ppg_DevicePicture, 120, 160 },
    { "device_tessamount_kr610", ppg_DevicePicture, 120, 160 },
    { "device_hart_generic", ppg_DevicePicture, 120, 160 },
};

QString PathOf(const TProgramPicture& aPicture)
{
    const QString folder = aPicture.Group == ppg_DevicePicture ? QStringLiteral(":/pictures/")
                                                              : QStringLiteral(":/icons/");
    return folder + QLatin1String(aPicture.Name) + QStringLiteral(".png");
}

template <size_t N>
QString NameAt(const char* const (&aNames)[N], int aIndex)
{
    if (aIndex < 0 || aIndex >= int(N) || !aNames[aIndex])
        return {};
    return ProgramPicturePath(QLatin1String(aNames[aIndex]));
}

} // namespace

const std::vector<TProgramPicture>& ProgramPictures()
{
    static const std::vector<TProgramPicture> list(std::begin(kPictures), std::end(kPictures));
    return list;
}

QString ProgramPicturePath(const QString& aName)
{
    for (const TProgramPicture& picture : kPictures)
        if (aName == QLatin1String(picture.Name))
            return PathOf(picture);
    return {};
}

QString StateImagePath(int aKind)
{
    // In the order of TMyImageIndexType.
    static const char* const names[] = { "state_empty", "state_valid", "state_not_valid", "state_changed",
                                         "state_insecure", "param_refused" };
    static_assert(tmi_Refused == 5);
    return NameAt(names, aKind);
}

QString ListStateImagePath(int aIndex)
{
    static const char* const names[] = { "list_downloaded", "list_ok", "list_wrong",
                                         "list_changed", "list_changed", "list_not_initialized", "param_refused" };
    return NameAt(names, aIndex);
}

QString ParameterStateImagePath(int aIndex)
{
    static const char* const names[] = { nullptr, "param_applied", "param_ok", "param_not_in_device", nullptr,
                                         "param_refused", nullptr, "param_read_only", "param_saved" };
    return NameAt(names, aIndex);
}

QString DevicePicturePath(TDevicePictureKind aKind)
{
    // In the order of TDevicePictureKind.
    static const char* const names[] = { nullptr, "device_zor_generic", "device_p350", "device_pl350", "device_pq450",
                                         "device_kr610", "device_tessamount_y45", "device_tessamount_kr610",
                                         "device_hart_generic" };
    static_assert(dpk_GenericHART == 8);
    return NameAt(names, aKind);
}

TDevicePictureKind DevicePictureKindFor(uint8_t aManufacturer, uint8_t aDeviceType, bool aTessamountLabel)
{
    if (aManufacturer != hartcodes::kMakerManufacturerCode)
        return dpk_GenericHART;
    const TZorDeviceModel* model = ZorDeviceModelByType(aDeviceType);
    return model ? model->PictureFor(aTessamountLabel) : dpk_ZorGeneric;
}
