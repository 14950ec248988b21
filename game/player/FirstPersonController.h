#pragma once
// The player: movement through the character mover, look, jumping and
// gravity, stamina that limits running, head bob, the screen-centre ray that
// finds items, doors and padlocks, carrying and throwing, the trigger zones
// the player walks into, food, hiding, winning and being caught. Its frame
// tick and physics tick run the player every frame.
//
// (The lead wrote this header as the seam other behaviours use: the enemy
// reads isHiding, isCaught and isLevelWon, writes isChased and calls GameOver;
// the interface reads levelNumber and foodCount. Extend it freely; keep these.)
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"

namespace hh {

class UIController;
class SoundContr;
class DoorContrScript;
class LockControl;
class HidingCam;

class FirstPersonController : public Component {
public:
    // Movement, stamina and state
    bool isChased = false;        // the enemy chases the player: the catch music plays
    int levelNumber = 1;          // from the level scene's name ("1".."15")
    float currentSpeed = 3.0f;    // m/s used this physics tick
    float staminaCurrent = 100.0f;
    float staminaMax = 100.0f;
    float staminaRegenRate = 9.0f;   // per second
    float staminaDrainRate = 25.0f;  // per second while running
    bool isRunning = false;
    bool isCaught = false;        // a game over is running: the player does not move
    bool isCarrying = false;
    bool isHiding = false;
    bool isLevelWon = false;
    int foodCount = 0;

    void RunButtonDown();
    void RunButtonUp();
    void CheckStartSettings();
    void UpdateSensitOptions();
    void ControlDoor();
    void OpenLock();
    void DropButtonDown();
    void DropButtonUp();
    void ActivateObject();
    void DisActivateObject();
    void EatFood();
    void Hide();
    void UnHide();
    void WinGame();
    void GameOver();

    static void Register(TypeBuilder<FirstPersonController>& t);
};

}  // namespace hh
