# Sourced by the commands that run the main jobs: the options a
# deliverable's main job runs with. Expects $top (the checkout).

# sim_main_job_options <FMU name>: sets the array main_job_options to the
# words of deliverables/<folder>/main-job.options (none without the file).
# FMI 1.0 deliverables pack <name>_me.fmu and <name>_cs.fmu from one
# folder, the name in lower case.
sim_main_job_options() {
  local folder
  folder=$(echo "$1" | tr 'A-Z' 'a-z')
  folder=${folder%_me}
  folder=${folder%_cs}
  main_job_options=()
  if [ -f "$top/deliverables/$folder/main-job.options" ]; then
    read -r -a main_job_options <"$top/deliverables/$folder/main-job.options" || true
  fi
}
