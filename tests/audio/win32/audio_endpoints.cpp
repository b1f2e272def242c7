// Lists Windows' sound output endpoints as "id<TAB>name" lines, so that a sound test can make one of
// them Windows' default device by its id (Wine keeps that in the registry).
#include <initguid.h>

#include <windows.h>

#include <functiondiscoverykeys_devpkey.h>
#include <mmdeviceapi.h>
#include <stdio.h>

int main() {
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
  IMMDeviceEnumerator* enumerator = nullptr;
  if (FAILED(CoCreateInstance(
          __uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator), (void**)&enumerator))) {
    return 2;
  }
  IMMDeviceCollection* devices = nullptr;
  if (FAILED(enumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, &devices))) return 3;
  UINT count = 0;
  devices->GetCount(&count);
  for (UINT i = 0; i < count; i++) {
    IMMDevice* device = nullptr;
    if (FAILED(devices->Item(i, &device))) continue;
    LPWSTR id = nullptr;
    IPropertyStore* properties = nullptr;
    PROPVARIANT name;
    PropVariantInit(&name);
    if (SUCCEEDED(device->GetId(&id)) && SUCCEEDED(device->OpenPropertyStore(STGM_READ, &properties)) &&
        SUCCEEDED(properties->GetValue(PKEY_Device_FriendlyName, &name)) && name.vt == VT_LPWSTR) {
      printf("%ls\t%ls\n", id, name.pwszVal);
    }
    PropVariantClear(&name);
    if (properties != nullptr) properties->Release();
    CoTaskMemFree(id);
    device->Release();
  }
  devices->Release();
  enumerator->Release();
  CoUninitialize();
  return 0;
}
