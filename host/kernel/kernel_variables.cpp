/*
 * Gives the exported kernel variables their storage, with starting values for the partition count
 * and the hardware record.
 */
#include "kernel_variables.h"

constinit std::atomic<uint32_t> KeTickCount;
uint32_t HalDiskCachePartitionCount = 3;
XboxHardwareInfoRecord XboxHardwareInfo = {0x20, 0xD3, 0xC3, {0, 0}};
uint32_t LaunchDataPage;
uint8_t XboxHDKey[16];
uint8_t XboxSignatureKey[16];
uint8_t XboxAlternateSignatureKeys[16][16];
uint32_t HalBootSMCVideoMode;
KernelObjectType ExEventObjectType;
