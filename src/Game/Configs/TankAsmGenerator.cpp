#include "Game/Configs/TankAsmGenerator.h"

TankAsmGenerator* TankAsmGenerator::GetInstance()
{
    static TankAsmGenerator* s_instance = [] {
        auto* generator = new TankAsmGenerator();
        generator->random.SeedFromTime();
        return generator;
    }();
    return s_instance;
}
