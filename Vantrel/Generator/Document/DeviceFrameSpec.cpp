/*
 * Both device specs go through one pair of templates, one for writing and one for reading; the
 * public functions just supply the flag's key and member. A change to the common members is
 * therefore made once, in the two templates, which must keep using the same keys.
 */
#include "Vantrel/Generator/Document/DeviceFrameSpec.hpp"

namespace vantrel::app {

namespace {

template <class Spec>
JSON frameJSON(const Spec& spec, const char* flagKey, bool flag) {
    JSON object{
        {"deviceColor", rawValue(spec.deviceColor)}, {flagKey, flag}, {"shadowOpacity", spec.shadowOpacity}};
    putFileURL(object, "screenshotURL", spec.screenshotURL);
    return object;
}

// The flag is a reference to a member of the same spec. Members are assigned in turn, so a throw
// leaves the earlier ones already changed.
template <class Spec>
void readFrame(const JSONReader& reader, Spec& spec, const char* flagKey, bool& flag) {
    spec.screenshotURL = readOptionalFileURL(reader, "screenshotURL");
    spec.deviceColor = readDeviceFrameColor(reader.required("deviceColor"));
    flag = reader.get<bool>(flagKey);
    spec.shadowOpacity = reader.get<double>("shadowOpacity");
}

}  // namespace

JSON toJSON(const PhoneFrameSpec& spec) {
    return frameJSON(spec, "hasDynamicIsland", spec.hasDynamicIsland);
}

void from_json(const JSONReader& reader, PhoneFrameSpec& spec) {
    readFrame(reader, spec, "hasDynamicIsland", spec.hasDynamicIsland);
}

JSON toJSON(const IPadFrameSpec& spec) {
    return frameJSON(spec, "hasFrontCamera", spec.hasFrontCamera);
}

void from_json(const JSONReader& reader, IPadFrameSpec& spec) {
    readFrame(reader, spec, "hasFrontCamera", spec.hasFrontCamera);
}

}  // namespace vantrel::app
