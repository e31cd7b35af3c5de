# The floors of src/, from the ground up, and the one table of which folder
# may include which: VORA_MAY_USE_<folder> lists the folders that the code of
# <folder> may include and its library may link. A folder reaches only floors
# below its own; traffic and scanners share a floor and do not reach each
# other. "main" is src/main.cpp, which starts the program in app.
#
# The build refuses a library that links a folder outside its line, and the
# layout test (ctest -L layout) refuses any #include in src/ that reaches one.
# docs/ARCHITECTURE.md explains the floors; a new folder gets its line here.
set(VORA_FLOORS platform core liveries airports simlink service traffic scanners gui app main)

set(VORA_MAY_USE_platform "")
set(VORA_MAY_USE_core platform)
set(VORA_MAY_USE_liveries core platform)
set(VORA_MAY_USE_airports liveries core platform)
set(VORA_MAY_USE_simlink airports liveries core platform)
set(VORA_MAY_USE_service simlink airports liveries core platform)
set(VORA_MAY_USE_traffic service simlink airports liveries core platform)
set(VORA_MAY_USE_scanners service simlink airports liveries core platform)
set(VORA_MAY_USE_gui traffic scanners service simlink airports liveries core platform)
set(VORA_MAY_USE_app gui traffic scanners service simlink airports liveries core platform)
set(VORA_MAY_USE_main app platform)

# The floors inside traffic/, from the ground up. A file stands on the floor
# of its name (a header, its .cpp and its _detail.h together); it includes
# files of traffic/ on its own floor or below, never above. The files of one
# floor may include each other: the lives, the parking and the ground motion
# call one another, and untangling them is a change of behaviour's size, not
# of a file's place.
#   state   what every step reads and fills: the aircraft record and its list,
#           the queues to the simulator link, the motion's working fields, the
#           reports of what was not created, flight plans, the parking window's
#           registration point, the checks of one received record
#   motion  the motion model and the phases that need nothing of the lives
#   lives   an aircraft's life from the intake to its removal, the parking,
#           the lists, and the motion phases that park, remove or take samples
#   pass    the traffic pass of the main loop (adding_stack) and its intake
#           of the received records (received_intake)
set(VORA_TRAFFIC_FLOORS state motion lives pass)
set(VORA_TRAFFIC_FLOOR_state
  queues flight_phase live_aircraft live_aircraft_list motion_state not_created flight_plans parking_window
  callsign_choices
  record_checks)
set(VORA_TRAFFIC_FLOOR_motion motion_model motion_common motion_air motion_config motion_takeoff)
set(VORA_TRAFFIC_FLOOR_lives
  live_life live_spawn live_intake live_life_shared live_lists live_parking making_way respawns park_airports park_airport_file
  parking_adjust static_parking aircraft_ops object_activation received_traffic
  motion_ground motion_landing motion_extend)
set(VORA_TRAFFIC_FLOOR_pass adding_stack received_intake)
