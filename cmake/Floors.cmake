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
# files of traffic/ on its own floor or below, never above, and its header
# declares only what its own .cpp defines (the layout check holds both), so
# that every call a file makes is to its own floor or below. The files of
# one floor may include each other.
#   state    what every step reads and fills: the aircraft record and its
#            phase, its list, the queues to the simulator link, the motion's
#            working fields, the reports of what was not created, flight
#            plans, the parking window's registration point, the checks of
#            one received record, the followed aircraft and its choices
#   motion   the phases of the motion, each in files of its own: on the
#            ground (samples, turns, pushback, the ground step, into a
#            stand), take-off, air, landing, configuration, made-up samples
#   parking  live aircraft on stands (the stand search, the park limit),
#            making way on stands, the static parked aircraft and their
#            adjustment, the park airports
#   steps    the dispatch of the segment and per-tick steps over the phase
#            (motion_model), which gives a stopped aircraft a stand
#   lives    an aircraft's life from the intake to its removal: spawn,
#            update, intake of its samples, respawns, activation, the lists
#   pass     the traffic pass of the main loop (adding_stack) and its intake
#            of the received records (received_intake)
set(VORA_TRAFFIC_FLOORS state motion parking steps lives pass)
set(VORA_TRAFFIC_FLOOR_state
  queues flight_phase live_aircraft live_aircraft_list motion_state not_created flight_plans parking_window
  callsign_choices record_checks)
set(VORA_TRAFFIC_FLOOR_motion
  motion_common motion_config motion_air motion_takeoff motion_landing motion_extend
  ground_samples ground_turns ground_pushback ground_step ground_stand)
set(VORA_TRAFFIC_FLOOR_parking
  live_parking making_way static_parking static_candidates parking_adjust park_airports park_airport_file)
set(VORA_TRAFFIC_FLOOR_steps motion_model)
set(VORA_TRAFFIC_FLOOR_lives
  live_life live_spawn live_intake live_lists respawns object_activation received_traffic)
set(VORA_TRAFFIC_FLOOR_pass adding_stack received_intake)
