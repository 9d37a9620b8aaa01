#!/usr/bin/env python3
"""Independent writer of the main parameters file "common/OstrakMainConfig.bin"
from the key table of the main parameters (struct, little-endian).

Body: u32 0xDEADD00D and u32 class version 3 (left out in a version-1 file),
then every key in table order; group markers take no bytes. float, int,
unsigned: 4 bytes; bool: 1 byte; name: byte 1, UTF-8, zero byte (a single
zero byte when empty); vector: 4 floats; colour: r, g, b, a bytes and a float
multiplier; list: u32 count, then the elements (records: their properties in
order). A key read from a later version is absent from older files.

  ostrak_main_config_writer.py default     hex of the default body
  ostrak_main_config_writer.py files DIR   DIR/v3/common and DIR/v1/common
      files holding a distinct value per key; prints one line per plain key:
      "key<TAB>kind<TAB>value" with the value the version-3 file holds
  ostrak_main_config_writer.py homescenes SEED SCENES DRAWS
      the home scene picks from generator state SEED, one index a line
"""
import os
import struct
import sys

MARKER = 0xDEADD00D
VERSION = 3

KEYS = [
    (1, 'CellSizeX', 'f', 1.0, 0),
    (2, 'CellSizeZ', 'f', 1.0, 0),
    (3, 'RoomWalkDuration', 'f', 1.0, 0),
    (4, 'OnSpeedUpTimeMult', 'f', 3.0, 0),
    (5, 'DrawPercentageOnScavengeScreen', 'b', True, 3),
    (6, 'DrawPath', 'b', True, 0),
    (7, 'DrawAllPaths', 'b', False, 0),
    (8, 'DrawCells', 'b', True, 0),
    (9, 'DrawSounds', 'b', False, 0),
    (10, 'DrawOutdoorCells', 'b', False, 0),
    (11, 'DrawWalkingGraph', 'b', False, 0),
    (12, 'DrawRooms', 'b', False, 0),
    (13, 'DrawSightRange', 'b', False, 0),
    (14, 'HideEnemyHPBar', 'b', False, 0),
    (15, 'DwellerQueryRange', 'f', 1.5, 0),
    (16, 'ItemQueryRange', 'f', 1.5, 0),
    (17, 'WeaponQueryRange', 'f', 1.5, 0),
    (18, 'EnemyDisappearTime', 'f', 2.0, 0),
    (19, 'GhostVisualizationRange', 'f', 15.0, 0),
    (20, 'ReturnFractureOnSale', 'f', 0.5, 0),
    (21, 'FractureOfHealthOnDevastation', 'f', 0.5, 0),
    (22, 'DisableSound', 'b', False, 0),
    (23, 'WeaponDamageDebug', 'b', False, 0),
    (24, 'AllRoomsDeveloped', 'b', False, 0),
    (25, 'DayStartsAt', 'f', 3.0, 0),
    (26, 'DarknessClamp', 'f', 0.0, 0),
    (27, 'DwellerAutoFeed', 'b', False, 0),
    (28, 'GroundLevel', 'f', -20.0, 0),
    (29, 'ClickableObjectName', 'n', '', 0),
    (30, 'OutdoorCellSizeX', 'f', 4.0, 0),
    (31, 'OutdoorCellSizeZ', 'f', 4.0, 0),
    (32, 'OutdoorCellCount', 'i', 10, 0),
    (33, 'MoveInputOffset', 'f', -1.5, 0),
    (34, 'AlwaysDrawDwellerMovementPath', 'b', False, 0),
    (35, 'ContextMenuOnRightButton', 'b', False, 0),
    (36, 'DisableStateIcons', 'ln', [], 0),
    (37, 'DisableAllStateIcons', 'b', False, 0),
    (38, 'HideStaminaBar', 'b', False, 0),
    (39, 'DisableHideAfterSideCovers', 'b', False, 0),
    (40, 'AmbientEffectTimeInterval', 'f', 5.0, 0),
    (41, 'MoveDestinationTemplate', 'n', '', 0),
    (42, 'RejectMoveDestinationTemplate', 'n', '', 0),
    (43, 'TraditionalPause', 'b', False, 0),
    (44, 'DwellerClickableBBoxSize', 'v', (1.0, 1.0, 2.0, 1.0), 0),
    (45, 'EntitySpawnSoundEntryName', 'n', '', 0),
    (46, 'ShowItemIconsInShelterWithoutFocusedDweller', 'b', False, 0),
    (47, 'ShelterHeatUICap', 'i', 24, 0),
    (48, 'FirstEnterCommentDelay', 'f', 3.0, 0),
    (49, 'ShowHPBarsOnlyInCombatMode', 'b', True, 0),
    (50, 'VisionPointsToSeeTarget', 'i', 2, 0),
    (51, 'VisionPointsCount', 'i', 3, 0),
    (52, 'VisionPointsSnaping', 'b', True, 0),
    (53, 'DwellerCap', 'i', 4, 0),
    (54, 'CharacterLocalizedNamesDirectory', 'n', 'Names', 0),
    (55, 'ItemInfluenceMultiplierForKids', 'f', 2.0, 2),
    (56, 'MinDaysToStoreGameHistory', 'i', 10, 0),
    (57, 'HACKDefaultHomeSceneName', 'n', '!CURRENT/0_home_shelter_nu3', 0),
    (58, 'HomeSceneNames', 'ln', [], 0),
    (59, 'MenuSceneName', 'n', '', 0),
    (60, 'AccountMenuSceneName', 'n', 'AccountMenu', 2),
    (61, 'ComplicationTierMaxGamesPlayed', 'lu', [], 0),
    (62, 'IntroSequence', 'lq', [], 0),
    (63, 'GameplayIntroMessages', 'ln', [], 0),
    (64, 'IntroMessageDuration', 'f', 7.0, 0),
    (65, 'IntroMessageCooldown', 'f', 1.0, 0),
    (66, 'GameplayIntroMessageDuration', 'f', 1.0, 0),
    (67, 'GameplayIntroNoMessageDuration', 'f', 0.25, 0),
    (68, 'EnableDebugSetup', 'b', False, 0),
    (69, 'DebugLocationPackName', 'n', '', 0),
    (70, 'DebugShelterSetupName', 'n', '', 0),
    (71, 'DebugDwellerSetName', 'n', '', 0),
    (72, 'DebugTimelineName', 'n', '', 0),
    (73, 'DebugGamesPlayedIncrease', 'u', 0, 0),
    (74, 'DayDurationInSeconds', 'f', 0.0, 0),
    (75, 'DaySecondsToWarning', 'f', 90.0, 0),
    (76, 'ScavengeReturnInDaysMin', 'f', 0.5, 0),
    (77, 'ScavengeReturnInDaysMax', 'f', 2.5, 0),
    (78, 'DayBeginHour', 'u', 7, 0),
    (79, 'DayEndHour', 'u', 21, 0),
    (80, 'NightEndHour', 'u', 6, 0),
    (81, 'NightSecondsPerGameHour', 'f', 90.0, 0),
    (82, 'NightSecondsToWarning', 'f', 90.0, 0),
    (83, 'NightWarningRemindTimeout', 'f', 10.0, 0),
    (84, 'DayGranularityInMinutes', 'u', 5, 0),
    (85, 'NightGranularityInMinutes', 'u', 5, 0),
    (86, 'ScavengeProgressAreaWeight', 'f', 0.5, 0),
    (87, 'ScavengeProgressItemsWeight', 'f', 0.5, 0),
    (88, 'TimeWarningSoundInverval', 'f', 0.6, 0),
    (89, 'FirstDayBeginFadeInTime', 'f', 5.0, 0),
    (90, 'EndScavengeMessageTime', 'f', 3.0, 0),
    (91, 'SkipHoursOnEndDay', 'f', 2.0, 0),
    (92, 'BackFromScavengeSpawnPoint', 'n', '', 0),
    (93, 'LateBackFromScavengeSpawnPoint', 'n', '', 0),
    (94, 'ProtectorBackFromScavengeSpawnPoint', 'n', '', 2),
    (95, 'ProtectorBackFromScavengeChildSpawnPoint', 'n', '', 2),
    (96, 'CameraDamping', 'f', 1.0, 0),
    (97, 'CameraNearPlane', 'f', 10.0, 0),
    (98, 'CameraFarPlane', 'f', 2000.0, 0),
    (99, 'CameraHeight', 'f', 25.0, 0),
    (100, 'CameraFOV', 'f', 40.0, 0),
    (101, 'CameraMaxFOV', 'f', 50.0, 0),
    (102, 'CameraMinFOV', 'f', 30.0, 0),
    (103, 'CameraZoomMult', 'f', 0.3, 0),
    (104, 'CameraZoomLerpSpeed', 'f', 200.0, 0),
    (105, 'HorizontalCameraMoveSpeed', 'f', 10.0, 0),
    (106, 'VerticalCameraMoveSpeed', 'f', 10.0, 0),
    (107, 'HorizontalCameraMoveThreshold', 'f', 0.05, 0),
    (108, 'VerticalCameraMoveThreshold', 'f', 0.05, 0),
    (109, 'IntroCameraMoveTime', 'f', 5.0, 0),
    (110, 'Time per character', 'f', 0.2, 0),
    (111, 'Blocking Speech Cooldown', 'f', 3.0, 2),
    (112, 'PeepSpeed', 'f', 1.0, 0),
    (113, 'PeepRangeStart', 'f', 0.4, 0),
    (114, 'PeepRangeEnd', 'f', 1.0, 0),
    (115, 'PeepStartWidth', 'f', 0.01, 0),
    (116, 'PeepCompleteWidth', 'f', 0.05, 0),
    (117, 'PeepWidthChangeTime', 'f', 3.0, 0),
    (118, 'HitProbMod Covered Target', 'f', -0.1, 0),
    (119, 'HitProbMod Covered But Leaned Target', 'f', -0.1, 0),
    (120, 'Dwellers HitProbMod Running Target', 'f', -0.1, 0),
    (121, 'Dwellers HitProbMod Walking Target', 'f', -0.1, 0),
    (122, 'Dwellers HitProbMod Slowly Moving Target', 'f', -0.1, 0),
    (123, 'Enemies HitProbMod Running Target', 'f', -0.1, 0),
    (124, 'Enemies HitProbMod Walking Target', 'f', -0.1, 0),
    (125, 'Enemies HitProbMod Slowly Moving Target', 'f', -0.1, 0),
    (126, 'Dwellers HitProbMod Back Attack', 'f', 0.1, 0),
    (127, 'Enemies HitProbMod Back Attack', 'f', 0.1, 0),
    (128, 'HitProbMod Side Attack', 'f', 0.1, 0),
    (129, 'HitProbMod Top Attack', 'f', 0.1, 0),
    (130, 'HitProbMod Attack From Cover', 'f', 0.1, 0),
    (131, 'HitProbMod Target Not In Combat', 'f', 0.1, 0),
    (132, 'Display Enemy Hit Probability', 'b', False, 0),
    (133, 'Min HitProb', 'f', 0.05, 0),
    (134, 'Max HitProb', 'f', 0.95, 0),
    (135, 'Base Distance Damage', 'f', 1.0, 0),
    (136, 'CriticalHitAnimationName', 'n', '', 0),
    (137, 'CriticalHitAnimationTime', 'f', 2.0, 0),
    (138, 'HitReactionAnimationName', 'n', '', 0),
    (139, 'HitReactionAnimationTime', 'f', 2.0, 0),
    (140, 'EnableSlowdownOnDwellerHit', 'b', False, 0),
    (141, 'SlowdownOnDwellerHitSpeedMult', 'f', 0.5, 0),
    (142, 'SlowdownOnDwellerHitFadeInTime', 'f', 0.25, 0),
    (143, 'SlowdownOnDwellerHitFadeOutTime', 'f', 0.25, 0),
    (144, 'SlowdownOnDwellerHitDurationTime', 'f', 1.0, 0),
    (145, 'SlowdownOnDwellerHitFSETemplate', 'n', '', 0),
    (146, 'SlowdownOnDwellerHitFSEFadeInTime', 'f', 0.5, 0),
    (147, 'SlowdownOnDwellerHitFSEFadeOutTime', 'f', 0.5, 0),
    (148, 'DamageMultOnBackAttack', 'f', 2.0, 0),
    (149, 'EnableToggleWeaponButton', 'b', False, 0),
    (150, 'DwellerWeapons', 'ln', [], 0),
    (151, 'DwellerLeanAnimationSpeedMultiplier', 'f', 4.0, 0),
    (152, 'MinimalTimeToAutoCombatMode', 'f', 2.0, 0),
    (153, 'ProbabilityOfShellCollecting', 'f', 0.5, 0),
    (154, 'SkullCombatModeEnabled', 'b', False, 0),
    (155, 'SkullCombatMode Penalty On Move', 'f', 0.3, 0),
    (156, 'SkullCombatMode Penalty On Move Distance Threshold', 'f', 2.0, 0),
    (157, 'SkullCombatMode Penalty On Shoot', 'f', 0.3, 0),
    (158, 'SkullCombatMode Penalty Cooldown Time', 'f', 3.0, 0),
    (159, 'SkullCombatMode Gray Skull Threshold', 'f', 0.3, 0),
    (160, 'SkullCombatMode Hit Animation Threshold', 'f', 0.5, 0),
    (161, 'SkullCombatMode Penalty On Covered Target', 'f', 0.5, 0),
    (162, 'SkullCombatMode Penalty On Covered But Leaned Target', 'f', 0.2, 0),
    (163, 'SkullCombatMode Penalty On Crouch Target', 'f', 0.0, 0),
    (164, 'SkullCombatMode Bonus On Crouch', 'f', 0.0, 0),
    (165, 'SkullCombatMode Bonus On Covered But Leaned', 'f', 0.0, 0),
    (166, 'Skull Fracture From Max Weapon Damage', 'b', False, 0),
    (167, 'Orange Shock Mode', 'b', False, 0),
    (168, 'SkullCombatMode Minimal Damage Percent For Critic', 'f', 0.25, 0),
    (169, 'Mixed Combat Mode', 'b', False, 0),
    (170, 'CloseCombat Duration', 'f', 3.0, 0),
    (171, 'CloseCombat Draw Probability', 'f', 0.5, 0),
    (172, 'CloseCombat Draw Probability FightersDiff Multiplier', 'f', 0.2, 0),
    (173, 'CloseCombat Cooldown On Draw', 'f', 1.5, 0),
    (174, 'CloseCombat Dweller Cooldown On Win', 'f', 0.5, 0),
    (175, 'CloseCombat Dweller Cooldown On Loose', 'f', 3.0, 0),
    (176, 'CloseCombat Enemy Cooldown On Win', 'f', 0.5, 0),
    (177, 'CloseCombat Enemy Cooldown On Loose', 'f', 3.0, 0),
    (178, 'CloseCombat Base Damage', 'f', 3.0, 0),
    (179, 'CloseCombat Range', 'f', 2.0, 0),
    (180, 'CloseCombat Animation Range', 'f', 1.0, 0),
    (181, 'CloseCombat Back Attack Animation Range', 'f', 1.0, 0),
    (182, 'CloseCombat Initial Push Animation Range', 'f', 1.1, 0),
    (183, 'CloseCombat Probability Add From Dominance', 'f', 0.2, 0),
    (184, 'CloseCombat Probability Multiplier From Damage', 'f', -0.1, 0),
    (185, 'Dweller Close Combat Range', 'f', 2.0, 0),
    (186, 'Dweller Close Combat Range In Cover', 'f', 2.0, 0),
    (187, 'CloseCombat Stamina Cost On Win', 'f', 0.0, 0),
    (188, 'CloseCombat Stamina Cost On Loose', 'f', 0.0, 0),
    (189, 'CloseCombat Push Down Range', 'f', 1.0, 0),
    (190, 'CloseCombat Pull Up Range', 'f', 1.0, 0),
    (191, 'CloseCombat Probability Power For Damage', 'f', 0.0, 0),
    (192, 'CloseCombat Attack From Shadow Range', 'f', 1.0, 0),
    (193, 'CloseCombat Attack From Shadow Prob Multiplier', 'f', 1.5, 0),
    (194, 'CloseCombat Attack From Shadow Duration', 'f', 2.0, 0),
    (195, 'CloseCombat Back Attack Max Range', 'f', 10.0, 0),
    (196, 'CloseCombat Back Attack Miminal Time Since Dweller In Sight', 'f', 10.0, 0),
    (197, 'CloseCombat Back Attack Damage Multiplier', 'f', 2.0, 0),
    (198, 'CloseCombat Back Attack Instant Kill Probability Threshold', 'f', 0.4, 0),
    (199, 'Weak Close Combat Threshold', 'f', 0.4, 0),
    (200, 'DrawFieldOfVision', 'b', False, 0),
    (201, 'DrawFieldOfVision In Shelter', 'b', False, 0),
    (202, 'Blur color', 'c', (255, 255, 255, 255, 1.0), 0),
    (203, 'Dark color', 'c', (0, 0, 0, 255, 1.0), 0),
    (204, 'Icon inactive distance (dweller)', 'f', 3.0, 0),
    (205, 'Icon invisible distance (dweller)', 'f', 6.0, 0),
    (206, 'Icon inactive distance (cursor)', 'f', 4.0, 0),
    (207, 'Icon invisible distance (cursor)', 'f', 10.0, 0),
    (208, 'TargeterHeight', 'f', 1.6, 0),
    (209, 'TargeterLoadMinScale', 'f', 0.3, 0),
    (210, 'TargeterLoadMaxScale', 'f', 1.0, 0),
    (211, 'Simple Move Cost', 'f', 1.0, 0),
    (212, 'SimpleNonStop Move Cost', 'f', 1.0, 0),
    (213, 'Stairs Move Cost', 'f', 1.0, 0),
    (214, 'Ladder Move Cost', 'f', 3.0, 0),
    (215, 'Edge Left Move Cost', 'f', 3.0, 0),
    (216, 'Edge Right Move Cost', 'f', 3.0, 0),
    (217, 'Hole Move Cost', 'f', 2.0, 0),
    (218, 'Door In Move Cost', 'f', 1.0, 0),
    (219, 'Door Out Move Cost', 'f', 1.0, 0),
    (220, 'RunWeightInterpolationTimeForDweller', 'f', 1.25, 0),
    (221, 'RunWeightInterpolationTimeForOthers', 'f', 1.25, 0),
    (222, 'DepthOfMovement', 'f', 0.0, 0),
    (223, 'DwellerRunningTagDuration', 'f', 3.0, 0),
    (224, 'WalkClosedDoorCostMultiplier', 'f', 1.0, 0),
    (225, 'WalkLockedDoorCostMultiplier', 'f', 1.0, 0),
    (226, 'WalkBlockedDoorCostMultiplier', 'f', 1.0, 0),
    (227, 'WalkOpenDoorCostMultiplier', 'f', 1.0, 0),
    (228, 'WalkBlockingRubbleCostMultiplier', 'f', 1.0, 0),
    (229, 'WalkCrateCostMultiplier', 'f', 1.0, 0),
    (230, 'PreferKnownPath', 'b', True, 0),
    (231, 'MaxDwellerPathMultiplier', 'f', 20.0, 0),
    (232, 'MinDwellerPathToUseMultiplier', 'f', 0.0, 0),
    (233, 'EnemyWoundedMaxValue', 'f', 120.0, 0),
    (234, 'EnemyWoundedLevels', 'lw', [], 0),
    (235, 'NightJobs', 'lj', [], 0),
    (236, 'BaseDwellerDefense', 'f', 20.0, 0),
    (237, 'SleepingDwellerDefenseMult', 'f', 0.5, 0),
    (238, 'DefenseFromWeaponMult', 'f', 1.0, 0),
    (239, 'DefenseFromMeleeWeaponMult', 'f', 1.4, 0),
    (240, 'MinDefenseAmmunition', 'f', 1.0, 0),
    (241, 'MaxDefenseAmmunition', 'f', 2.0, 0),
    (242, 'DefenseWeapons', 'ln', [], 0),
    (243, 'DefenseMeleeWeapons', 'ln', [], 0),
    (244, 'Instant Sleep Level (Tired)', 'i', -1, 0),
    (245, 'Texts Container', 'n', '', 0),
    (246, 'Simple Move Cost Mult', 'f', 1.0, 0),
    (247, 'Stairs Move Cost Mult', 'f', 1.0, 0),
    (248, 'Ladder Move Cost Mult', 'f', 1.0, 0),
    (249, 'Edge Left Move Cost Mult', 'f', 1.0, 0),
    (250, 'Edge Right Move Cost Mult', 'f', 1.0, 0),
    (251, 'Hole Move Cost Mult', 'f', 1.0, 0),
    (252, 'Door In Move Cost Mult', 'f', 1.0, 0),
    (253, 'Door Out Move Cost Mult', 'f', 1.0, 0),
    (254, 'DebugDrawDwellerClickableBBoxes', 'b', False, 0),
    (255, 'DebugPrintShelterParams', 'b', False, 0),
    (256, 'DebugDisplayTradeItemValues', 'b', False, 0),
    (257, 'DebugDisplayConstructionSpots', 'b', False, 0),
    (258, 'DebugDisplayLOS', 'b', False, 0),
    (259, 'DebugSaveGameData', 'b', False, 0),
    (260, 'DebugContainersEquipment', 'b', False, 0),
    (261, 'DebugAddAllItemsToShelter', 'b', False, 0),
    (262, 'DebugDisableOutlines', 'b', False, 0),
    (263, 'DisableDwellerResolvingPosition', 'b', False, 0),
    (264, 'GodMode', 'b', False, 0),
    (265, 'Text events valid thru', 'u', 5, 0),
    (266, 'Depression correlation add', 'f', 0.0, 0),
    (267, 'Depression correlation sub', 'f', 0.0, 0),
    (268, 'Gamepad camera offset', 'v', (0.0, 0.0, 4.0, 0.0), 0),
    (269, 'Gamepad camera look range', 'f', 5.0, 0),
    (270, 'Gamepad Turn Back On Stairs Angle', 'f', 100.0, 0),
    (271, 'Gamepad Placement Helper Name', 'n', '', 0),
    (272, 'Gamepad Rotation Time Multiplier', 'f', 0.66, 0),
    (273, 'Gamepad Camera Zoom Mult', 'f', 0.4, 0),
    (274, 'Gamepad CoverSpeed Multiplier', 'f', 3.0, 0),
    (275, 'GamepadVibration DwellerDamage Strength', 'f', 0.8, 0),
    (276, 'GamepadVibration DwellerDamage Duration', 'f', 0.3, 0),
    (277, 'GamepadVibration DwellerAttacks Strength', 'f', 0.3, 0),
    (278, 'GamepadVibration DwellerAttacks Duration', 'f', 0.1, 0),
    (279, 'GamepadVibration DwellerCloseCombatDelay', 'f', 0.7, 2),
    (280, 'GamepadVibration DwellerFall Strength', 'f', 0.4, 0),
    (281, 'GamepadVibration DwellerFall Duration', 'f', 0.1, 0),
    (282, 'GamepadVibration DwellerSlamDoor Strength', 'f', 0.7, 2),
    (283, 'GamepadVibration DwellerSlamDoor Duration', 'f', 0.3, 2),
    (284, 'Gamepad CursorSpeedMultiplier', 'f', 10.0, 2),
    (285, 'Gamepad TimeToCursorMode', 'f', 1.0, 2),
    (286, 'DieAnimations', 'ln', [], 0),
    (287, 'DieInCloseCombatAnimations', 'ln', [], 0),
    (288, 'Chance To Put Hands Into Pockets', 'f', 0.0, 0),
    (289, 'Chance To Hurt <0,1>', 'f', 0.0, 0),
    (290, 'Add Wounds', 'f', 0.0, 0),
    (291, 'Dont Hurt When Wounds Level Above', 'f', 0.0, 0),
    (292, 'DwellerTagsToRemove', 'ln', [], 2),
]
GROUPS = {56: 'Game Config', 62: 'Introductions', 68: 'Randomisation Debug', 74: 'Day and night', 96: 'Camera', 110: 'Speech', 112: 'Peep', 118: 'Combat', 154: 'SkullCombatMode', 170: 'CloseCombat', 200: 'Field of vision', 208: 'Targeter UI', 211: 'Movement', 233: 'Enemy Wounded Params', 235: 'Night Jobs & Guard', 244: 'Instant Sleep', 246: 'Global Entities Settings', 254: 'Debug', 265: 'EmotionalEventsConfig', 268: 'Gamepad', 286: 'Animations', 289: 'Hurt during remove blockade', 292: 'AI'}


def name(text):
    return b'\1' + text.encode('utf-8') + b'\0' if text else b'\0'


def encode(kind, value):
    if kind == 'f':
        return struct.pack('<f', value)
    if kind == 'b':
        return struct.pack('<B', 1 if value else 0)
    if kind == 'i':
        return struct.pack('<i', value)
    if kind == 'u':
        return struct.pack('<I', value)
    if kind == 'n':
        return name(value)
    if kind == 'v':
        return struct.pack('<4f', *value)
    if kind == 'c':
        return struct.pack('<4Bf', *value)
    out = struct.pack('<I', len(value))
    for element in value:
        if kind == 'ln':
            out += name(element)
        elif kind == 'lu':
            out += struct.pack('<I', element)
        elif kind == 'lq':  # Type, Data, Enable only on platform
            out += struct.pack('<I', element[0]) + name(element[1]) + name(element[2])
        elif kind == 'lw':  # walk, slow walk, run, special
            out += struct.pack('<4f', *element)
        elif kind == 'lj':  # job name, influences, level influences
            out += name(element[0])
            for influences in (element[1], element[2]):
                out += struct.pack('<I', len(influences))
                for pname, amount, behaviour in influences:
                    out += name(pname) + struct.pack('<fI', amount, behaviour)
        else:
            raise ValueError(kind)
    return out


def body(values, version):
    out = struct.pack('<II', MARKER, version) if version > 1 else b''
    for (n, key, kind, _default, since), value in zip(KEYS, values):
        if since <= version:
            out += encode(kind, value)
    return out


def custom_value(n, kind, default):
    if kind == 'f':
        return n + 0.25
    if kind == 'b':
        return not default
    if kind == 'i':
        return -n
    if kind == 'u':
        return n * 3
    if kind == 'n':
        return 'Key%d' % n
    if kind == 'v':
        return (float(n), n + 1.0, n + 2.0, n + 3.0)
    if kind == 'c':
        return (n % 256, 1, 2, 3, 1.5)
    if kind == 'ln':
        return ['A%d' % n, 'B%d' % n]
    if kind == 'lu':
        return [1, 5, 20]
    if kind == 'lq':
        return [(0, 'intro.ogv', ''), (1, 'INTRO_TEXT', ''), (0, 'second.ogv', 'iOS'), (4, 'Pic', '')]
    if kind == 'lw':
        return [(0.5, 0.625, 0.75, 0.875)]
    if kind == 'lj':
        return [('Guard', [('Tired', 0.5, 1)], []), ('Patrol', [], [('Hungry', -1.0, 2)])]
    raise ValueError(kind)


def home_scenes(seed, count, draws):
    # Linear congruential generator; the pick uses the state before the step.
    # A pick equal to the last one stands twice more, then moves on by one.
    state, last, repeats, picks = seed, -1, 0, []
    for _ in range(draws):
        r = struct.unpack('<f', struct.pack('<f', (state >> 16) / 65536.0))[0]
        state = (state * 214013 + 2531011) & 0xFFFFFFFF
        pick = count - 1
        for i in range(count):
            if r <= struct.unpack('<f', struct.pack('<f', (i + 1) / count))[0]:
                pick = i
                break
        if pick == last:
            if repeats < 2:
                repeats += 1
            else:
                repeats = 0
                pick = (pick + 1) % count
        else:
            repeats = 0
        last = pick
        picks.append(pick)
    return picks


def main():
    if sys.argv[1] == 'homescenes':
        for pick in home_scenes(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])):
            print(pick)
        return
    if sys.argv[1] == 'default':
        print(body([k[3] for k in KEYS], VERSION).hex())
        return
    if sys.argv[1] != 'files':
        raise SystemExit('unknown command')
    values = [custom_value(n, kind, default) for n, _key, kind, default, _since in KEYS]
    for version in (3, 1):
        common = os.path.join(sys.argv[2], 'v%d' % version, 'common')
        os.makedirs(common, exist_ok=True)
        data = body(values, version)
        with open(os.path.join(common, 'OstrakMainConfig.bin'), 'wb') as f:
            f.write(struct.pack('<I', len(data)) + data)
    for (n, key, kind, _default, _since), value in zip(KEYS, values):
        if kind in ('f', 'b', 'i', 'u', 'n'):
            print('%s\t%s\t%s' % (key, kind, int(value) if kind == 'b' else value))


if __name__ == '__main__':
    main()
