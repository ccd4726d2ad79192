// StackCfg: interface in place; bodies are filled in step by step.
#include "Game/Configs/StackCfg.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/PaintScheme.h"
#include "SDK/Strings/String.h"
#include "SDK/utils/DataBuffer.h"

int RocketLauncherClassCode() { return 0; }
int MineLayerClassCode() { return 0; }
int MortarGunClassCode() { return 0; }
CardCfg* CreateCardByName(const char*, int, int) { return nullptr; }
void SumCardParams(const Array<CardCfg*>&, CardDataParams&) {}

StackCfg::StackCfg() : m_paint(new PaintScheme()) {}
StackCfg::~StackCfg() { delete m_paint; }
void StackCfg::DescribeFields(SValueList& list) { (void)list; }
void StackCfg::Assign(const StackCfg*) {}
bool StackCfg::WriteText(DataBuffer&) { return false; }
int StackCfg::ToText(char* out, int capacity, bool) { if (out && capacity > 0) out[0] = 0; return -1; }
bool StackCfg::ReadText(DataBuffer&) { return false; }
void StackCfg::FromText(const char*) {}
bool StackCfg::WriteBinary(DataBuffer&) { return false; }
int StackCfg::ToBinary(uint8_t*, int) { return -1; }
bool StackCfg::ReadBinary(DataBuffer&) { return false; }
int StackCfg::FromBinary(const uint8_t*, int) { return -1; }
void StackCfg::Clear() {}
int StackCfg::GetCardsOfType(Array<CardCfg*>&, int, int, int, int) const { return 0; }
CardCfg* StackCfg::GetClassCard() const { return nullptr; }
int StackCfg::GetTankClass() const { return 0; }
CardCfg* StackCfg::GetPrimaryWeaponCard() const { return nullptr; }
CardCfg* StackCfg::GetSecondaryWeaponCard() const { return nullptr; }
CardCfg* StackCfg::GetFirstBodyCard() const { return nullptr; }
bool StackCfg::HasRocketLauncher() const { return false; }
CardCfg* StackCfg::FindCardByComponent(const ComponentCfg*) const { return nullptr; }
CardCfg* StackCfg::GetCardAt(int) const { return nullptr; }
int StackCfg::IndexOfCard(const CardCfg*) const { return 255; }
CardCfg* StackCfg::AddCardByName(const char*, int, int) { return nullptr; }
CardCfg* StackCfg::AddCardByName(const char*, const CardCfg*) { return nullptr; }
void StackCfg::RemoveCard(CardCfg*) {}
void StackCfg::SetCardEnabled(CardCfg*, bool) {}
void StackCfg::SaveEnabledFlags() {}
void StackCfg::RestoreEnabledFlags() {}
void StackCfg::SetAsmSeed(uint32_t) {}
void StackCfg::ApplyPaint(const PaintScheme&) {}
int StackCfg::PaintToText(char*, int) const { return -1; }
VehicleParams* StackCfg::BuildVehicleParams() { return nullptr; }
WeaponParams* StackCfg::BuildPrimaryWeaponParams() { return nullptr; }
WeaponParams* StackCfg::BuildSecondaryWeaponParams() { return nullptr; }
void StackCfg::BuildProjectileParams(CardCfg*, CardCfg*, ProjectileParams*) {}
TankAsmConfig* StackCfg::GenerateTankAsm() { return nullptr; }
VehicleParams* StackCfg::GetVehicleParams() { return nullptr; }
WeaponParams* StackCfg::GetPrimaryWeaponParams() { return nullptr; }
WeaponParams* StackCfg::GetSecondaryWeaponParams() { return nullptr; }
TankAsmConfig* StackCfg::GetTankAsm() { return nullptr; }
void StackCfg::RebuildAll() {}
const char* StackCfg::GetName() { return m_name; }
void StackCfg::BuildName() {}
int32_t StackCfg::GetUniqueID() { return uniqueID; }
int StackCfg::DumpCards(char*, int) const { return 0; }
void StackCfg::DebugPrint() {}
void StackCfg::AppendToLog() {}
void StackCfg::AddDefaultCards() {}
void StackCfg::SanitizeStackAtInit() {}
void StackCfg::RemoveBonusCards() {}
int StackCfg::CheckSlots() const { return 0; }
bool StackCfg::CanAcceptCard(const CardCfg*) const { return false; }
bool StackCfg::Equals(const StackCfg*) const { return false; }
void StackCfg::RandomizeLevels(int, int) {}
void StackCfg::SetAllLevels(int) {}
void StackCfg::ClampLevels(int, int) {}
float StackCfg::GetAverageLevel() const { return 0.0f; }
float StackCfg::GetAverageEffectiveLevel() const { return 0.0f; }
int StackCfg::GetTotalCardPrice() const { return 0; }
float StackCfg::GetPartScale(const CardCfg*) { return 1.0f; }
bool StackCfg::IsDestroyer() const { return false; }
void StackCfg::GetBonusCodeNames(String&) const {}
void StackCfg::GetBonusCodeNameList(Array<String>&) const {}
void StackCfg::GetBonusCodes(Array<int>&) const {}
void StackCfg::DeleteDerived() {}
void StackCfg::RebuildParams() {}
void StackCfg::EnableFirstOfWeaponType(int) {}
void StackCfg::RefreshAfterLevelChange() {}
